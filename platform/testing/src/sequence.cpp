/*
 * Checks the window messages a test recorded against a table of expected steps, and turns both
 * into readable text when they differ. Matches_Sequence keeps only the log entries whose window
 * and message some step names, then walks the table and those entries together. Matches decides
 * whether one entry satisfies one step, and Describe lists both sides for the failure message.
 * Message_Name gives the names both of them print.
 */
#include "testing/sequence.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

namespace test {

// Searches the table in order and returns the first name whose number matches. Any other number
// prints as at least four upper-case hex digits, so 0x1234 gives "0x1234" and 0x5 gives "0x0005".
std::string Message_Name(UINT message) {
  static const std::pair<UINT, const char*> kNames[] = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETREDRAW, "WM_SETREDRAW"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
      {WM_PAINT, "WM_PAINT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_DRAWITEM, "WM_DRAWITEM"},
      {WM_MEASUREITEM, "WM_MEASUREITEM"},
      {WM_DELETEITEM, "WM_DELETEITEM"},
      {WM_SETFONT, "WM_SETFONT"},
      {WM_GETFONT, "WM_GETFONT"},
      {WM_COMPAREITEM, "WM_COMPAREITEM"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NOTIFY, "WM_NOTIFY"},
      {WM_STYLECHANGING, "WM_STYLECHANGING"},
      {WM_STYLECHANGED, "WM_STYLECHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_GETDLGCODE, "WM_GETDLGCODE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_TIMER, "WM_TIMER"},
      {WM_HSCROLL, "WM_HSCROLL"},
      {WM_VSCROLL, "WM_VSCROLL"},
      {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
      {WM_CTLCOLORLISTBOX, "WM_CTLCOLORLISTBOX"},
      {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
      {WM_CTLCOLORSCROLLBAR, "WM_CTLCOLORSCROLLBAR"},
      {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
      {WM_CUT, "WM_CUT"},
      {WM_COPY, "WM_COPY"},
      {WM_PASTE, "WM_PASTE"},
      {WM_CLEAR, "WM_CLEAR"},
      {WM_UNDO, "WM_UNDO"},
      // Control messages below WM_USER, by number.
      {0x00B0, "EM_GETSEL"},
      {0x00B1, "EM_SETSEL"},
      {0x00C2, "EM_REPLACESEL"},
      {0x00C5, "EM_LIMITTEXT"},
      {0x00F0, "BM_GETCHECK"},
      {0x00F1, "BM_SETCHECK"},
      {0x00F2, "BM_GETSTATE"},
      {0x00F3, "BM_SETSTATE"},
      {0x00F4, "BM_SETSTYLE"},
      {0x00F5, "BM_CLICK"},
  };
  for (const auto& [number, name] : kNames) {
    if (number == message) return name;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", message);
  return hex;
}

namespace {

// The window and the message must always match. Sent or posted is checked only when the step lacks
// kEither, so a step with kPosted and no kEither needs e.posted true. The wparam and lparam are
// compared only when the step's kWparam or kLparam flag is set.
bool Matches(const Entry& e, const Step& s) {
  if (e.hwnd != s.hwnd || e.message != s.message) return false;
  if (!(s.flags & kEither) && e.posted != ((s.flags & kPosted) != 0)) return false;
  if ((s.flags & kWparam) && e.wparam != s.wparam) return false;
  if ((s.flags & kLparam) && e.lparam != s.lparam) return false;
  return true;
}

std::string Describe(const std::vector<Entry>& log, const std::vector<Step>& table) {
  std::ostringstream out;
  out << "recorded:\n";
  for (const auto& e : log) {
    // std::hex stays on the stream until reset, so the std::dec at the end of each line keeps
    // later numbers decimal.
    out << "  " << e.hwnd << ' ' << Message_Name(e.message) << (e.posted ? " posted" : " sent") << " wparam 0x"
        << std::hex << e.wparam << " lparam 0x" << e.lparam << std::dec << '\n';
  }
  out << "expected:\n";
  for (const auto& s : table) {
    out << "  " << s.hwnd << ' ' << Message_Name(s.message)
        << ((s.flags & kEither) ? "" : (s.flags & kPosted) ? " posted" : " sent")
        << ((s.flags & kOptional) ? " (optional)" : "");
    if (s.flags & kWparam) out << " wparam 0x" << std::hex << s.wparam << std::dec;
    if (s.flags & kLparam) out << " lparam 0x" << std::hex << s.lparam << std::dec;
    out << '\n';
  }
  return out.str();
}

}  // namespace

::testing::AssertionResult Matches_Sequence(const std::vector<Entry>& log, const std::vector<Step>& table) {
  // Messages that no step names, such as another window's WM_PAINT, are dropped, so they never
  // fail the test. A named pair that turns up more often than the table expects is still kept.
  std::set<std::pair<HWND, UINT>> named;
  for (const auto& s : table) named.emplace(s.hwnd, s.message);
  std::vector<Entry> relevant;
  for (const auto& e : log) {
    if (named.count({e.hwnd, e.message})) relevant.push_back(e);
  }
  size_t i = 0;
  // Greedy, with no backtracking: each step uses at most the next relevant entry. A missing
  // required step fails at once, and a missing optional step is skipped. With table [A optional,
  // A] and log [A], the optional step takes the A, so step 1 fails.
  for (size_t k = 0; k < table.size(); ++k) {
    if (i < relevant.size() && Matches(relevant[i], table[k])) {
      ++i;
    } else if (!(table[k].flags & kOptional)) {
      return ::testing::AssertionFailure() << "step " << k << " (" << Message_Name(table[k].message)
                                           << ") not matched\n"
                                           << Describe(relevant, table);
    }
  }
  // Relevant entries left over after the last step are an error, reported by the first one left.
  if (i != relevant.size()) {
    return ::testing::AssertionFailure() << "unexpected " << Message_Name(relevant[i].message) << '\n'
                                         << Describe(relevant, table);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
