#pragma once
// Message sequences as tables: a test lists the messages it expects, in order, with the window
// that gets each (the control itself, its parent, a popup), whether it is sent or posted, and
// optionally its parameters; the recorded log is compared with the table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/recorder.h"

namespace test {

enum Step_Flags : unsigned {
  kSent = 0,
  kPosted = 1 << 0,    // retrieved from the queue (input and posted messages)
  kEither = 1 << 1,    // sent or posted, not checked
  kOptional = 1 << 2,  // may be missing from the log
  kWparam = 1 << 3,    // wparam must be equal
  kLparam = 1 << 4,    // lparam must be equal
};

struct Step {
  HWND hwnd;
  UINT message;
  unsigned flags = kSent;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// Compares the log, restricted to the (window, message) pairs that the table names, with the
// table: the same messages in the same order, optional steps allowed to be missing. The failure
// message shows both sequences with message names.
::testing::AssertionResult Matches_Sequence(const std::vector<Entry>& log, const std::vector<Step>& table);

// Recorder::Get().Log() against the table.
inline ::testing::AssertionResult Recorded_Sequence(const std::vector<Step>& table) {
  return Matches_Sequence(Recorder::Get().Log(), table);
}

// "WM_COMMAND" for the messages tests meet, else the number in hexadecimal.
std::string Message_Name(UINT message);

}  // namespace test
