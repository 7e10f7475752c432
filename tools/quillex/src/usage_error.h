#pragma once

#include <string>
#include <utility>

namespace quillex {

// Bad input on the command line or in a file it names: one line on standard error, status 2.
class UsageError {
 public:
  explicit UsageError(std::string message) : message(std::move(message)) {}
  std::string message;
};

}  // namespace quillex
