#pragma once
// Runs the command line in-process and keeps what it printed, for the command-line tests.

#include <sstream>
#include <string>
#include <vector>

#include "quillex/cli.h"

namespace quillex {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result Run_Args(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = Run(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace quillex
