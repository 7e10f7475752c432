#pragma once
// Files named on the command line. Every one is read whole through the base reader, so a
// device, a pipe or a folder is refused at once and nothing larger than base::kMaxFileBytes
// (64 MiB) is taken.

#include <string>

namespace quillex {

// The file's bytes; with dash_is_stdin, "-" reads standard input (with the same cap). A file
// that cannot be read is a UsageError: "cannot read 'PATH': REASON".
std::string Read_Input_File(const std::string& path, bool dash_is_stdin = false);

}  // namespace quillex
