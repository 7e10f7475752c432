/*
 * Passes the arguments after the program name to Run_As_Program and returns its status.
 */
#include <iostream>

#include "quillex/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return quillex::Run_As_Program(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
