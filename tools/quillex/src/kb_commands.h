#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillex {

// "kb" and what follows it. Throws UsageError on bad input before anything is changed.
int Run_Kb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kKbHelp;

}  // namespace quillex
