/*
 * Reads a whole file into a string, or standard input when dash_is_stdin is set and the path is
 * "-", and turns any read failure into a UsageError.
 */
#include "input_file.h"

#include <optional>

#include "base/files.h"
#include "usage_error.h"

namespace quillex {

std::string Read_Input_File(const std::string& path, bool dash_is_stdin) {
  std::string why;
  const bool from_stdin = dash_is_stdin && path == "-";
  std::optional<std::string> bytes = from_stdin ? base::Read_Standard_Input(&why) : base::Read_Whole_File(path, false, &why);
  if (!bytes) throw UsageError("cannot read '" + (from_stdin ? std::string("standard input") : path) + "': " + why);
  return std::move(*bytes);
}

}  // namespace quillex
