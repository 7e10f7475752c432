#pragma once
// Reading whole files, and writing them so that a crash at any moment leaves either the old
// file or the new one whole.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The whole file; nothing when it cannot be opened or read. A missing file reads as empty
// text when missing_is_empty.
std::optional<std::string> Read_Whole_File(const std::string& path, bool missing_is_empty = false);

// Writes the bytes to a temporary file in the same folder, flushes it to disk, renames it over
// path and flushes the folder. False, with the old file untouched, when any step fails.
bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace base
