#pragma once
// Reading whole files, and writing them so that a crash at any moment leaves either the old
// file or the new one whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The most a whole-file read takes: 64 MiB, the same cap as the page loader's.
inline constexpr size_t kMaxFileBytes = size_t{64} << 20;

// The whole of a regular file. Anything else (a folder, a pipe, a device) is refused without
// blocking, and so is a file longer than max_bytes, so a read always ends and its memory is
// bounded. On failure, nothing, and when why is given a short reason ("not a regular file",
// "larger than 64 MiB", or the system's error text). A missing file reads as empty text when
// missing_is_empty.
std::optional<std::string> Read_Whole_File(const std::string& path, bool missing_is_empty = false,
                                           std::string* why = nullptr, size_t max_bytes = kMaxFileBytes);

// Standard input whole, with the same cap.
std::optional<std::string> Read_Standard_Input(std::string* why = nullptr, size_t max_bytes = kMaxFileBytes);

// Creates the folder and its missing parents with mode 0700, as per-user folders should be
// (the XDG base-directory rules ask the same); folders that exist keep their mode. True when
// the folder exists afterwards.
bool Make_Private_Folders(const std::string& path);

// True when the folder exists and users other than its owner may read or enter it.
bool Is_Open_To_Others(const std::string& path);

// Writes the bytes to a temporary file in the same folder, flushes it to disk, renames it over
// path and flushes the folder. False, with the old file untouched, when any step fails. The
// temporary file is anonymous (O_TMPFILE) until just before the rename where the file system
// allows, so a writer killed meanwhile leaves nothing behind; elsewhere it is named
// "<name>.tmp.<process id>.<number>", and each save removes such files of writers that no
// longer run. The mode defaults to the user's alone, as most files written are private.
bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode = 0600);

}  // namespace base
