#pragma once
// The command-line front end: scripts the libraries and checks them without a display.

#include <ostream>
#include <string>
#include <vector>

namespace quillex {

// Runs one command line (without the program name). Returns the exit status: 0 on success,
// 2 on a usage error or unreadable input, when nothing is written to out (and, for the knowledge
// base commands, nothing is changed), 1 when the knowledge base itself fails.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Runs one command line as the quillex program does: as Run, but a command that only reads and
// prints (index) ends the process as soon as its output is flushed, leaving the system to take
// back its tables instead of freeing a large index piece by piece. Returns like Run otherwise.
int Run_As_Program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillex
