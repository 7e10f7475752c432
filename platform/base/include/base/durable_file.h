#pragma once
// Writing files so that a crash at any moment leaves either the old file or the new one whole.

#include <string>
#include <string_view>

namespace base {

// Writes the bytes to a temporary file in the same folder, flushes it to disk, renames it over
// path and flushes the folder. False, with the old file untouched, when any step fails.
bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace base
