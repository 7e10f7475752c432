// The dialog item helpers: text, numbers and check states of a dialog's controls by identifier.

#include <cctype>
#include <cstdlib>
#include <string>

#include "dialog_internal.h"

using namespace win::detail;

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

// With no such control, a buffer with room gets an empty string and 0 is returned.
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int max_count) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    if (buffer && max_count > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(control, buffer, max_count));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // A signed value is the same bits read as an int, so 0xFFFFFFFF is written as "-1".
  const std::string text = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text.c_str());
}

// Accepts only leading blanks, an optional sign, decimal digits and trailing blanks; an empty
// text, any other character or a value out of range returns 0 with translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  char text[64];
  if (!GetDlgItemText(dialog, id, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (negative && !is_signed) return 0;
  if (*p == '-' || *p == '+') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  uint64_t value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    // Checked at each digit, so the 64-bit value cannot overflow however many digits follow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  // A negative signed value may reach 2147483648, one more than a positive one; "-5" gives 5,
  // returned as 0xFFFFFFFB.
  const uint64_t limit = is_signed ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
  if (value > limit) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, kBmSetCheck, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessage(control, kBmGetCheck, 0, 0)) : 0;
}

// Each identifier from first_id to last_id that names a control is set, checked only for check_id;
// gaps are skipped, and FALSE means none was found.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  bool found = false;
  for (int id = first_id; id <= last_id; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) continue;
    found = true;
    SendMessage(control, kBmSetCheck, id == check_id ? 1 : 0, 0);
  }
  return found ? TRUE : FALSE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wparam, lparam) : 0;
}
