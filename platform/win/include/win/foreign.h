#pragma once
// Windows of other processes. A window handle carries the id of the process that created it in
// its high 32 bits and a serial number, never reused within that process, in its low 32 bits.
// Calls on a handle of another process go to the installed ForeignWindows (the transport between
// processes); the transport hands incoming messages to this process's windows through the
// Deliver_* functions, which are safe to call from any thread.
//
// Only numbers cross between processes. A message whose parameters point to data crosses where
// the window system carries the data (WM_SETTEXT and WM_GETTEXT as text, WM_COPYDATA as bytes)
// and is refused otherwise (creation, position, owner-draw, notification and common-control
// messages, ...): SendMessage to another process's window fails, PostMessage of any such
// message too, and Deliver_Sent_Message/Deliver_Posted_Message refuse them on arrival.

#include <string>
#include <string_view>

#include "win/winuser.h"

namespace win {

class ForeignWindows {
 public:
  virtual ~ForeignWindows() = default;
  // Queues the message in the owner thread's queue of the other process; false when it cannot.
  virtual bool Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  // Runs the message on the owner thread and waits at most timeout_ms (0xFFFFFFFF: no limit) for
  // its result; false on failure or timeout. Pointer parameters cannot cross: only numbers do.
  virtual bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms, LRESULT* result) = 0;
  // WM_COPYDATA: the record's bytes are copied to the other process, where the receiver gets
  // WM_COPYDATA with `sender` as wParam and a local copy of the record as lParam.
  virtual bool Copy_Data(HWND window, HWND sender, const COPYDATASTRUCT& data, DWORD timeout_ms, LRESULT* result) = 0;
  // WM_SETTEXT (*text goes to the receiver) and WM_GETTEXT (wparam the size of the sender's
  // buffer; *text comes back with what the receiver wrote).
  virtual bool Send_Text(HWND window, UINT message, WPARAM wparam, std::string* text, DWORD timeout_ms,
                         LRESULT* result) = 0;
  virtual BOOL Is_Window(HWND window) = 0;
  virtual BOOL Show_Window(HWND window, int command) = 0;
  virtual BOOL Set_Foreground_Window(HWND window) = 0;
};

// Installs the transport (nullptr removes it); it must outlive its installation.
void Set_Foreign_Windows(ForeignWindows* foreign);

DWORD Process_Of_Window(HWND window);
// True when the handle was made by this process (whether or not the window still exists).
bool Is_Local_Handle(HWND window);

// Incoming post: queued for the window's owner thread. False when no such local window.
bool Deliver_Posted_Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Incoming send: runs on the window's owner thread while the calling thread waits at most
// timeout_ms (0xFFFFFFFF: no limit). False when there is no such window or on timeout.
bool Deliver_Sent_Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms, LRESULT* result);
// Incoming WM_SETTEXT (the receiver gets a local copy of *text) or WM_GETTEXT (the receiver fills
// a local buffer of min(wparam, 1 MiB) bytes; *text is set to what it wrote).
bool Deliver_Text_Message(HWND window, UINT message, WPARAM wparam, std::string* text, DWORD timeout_ms,
                          LRESULT* result);
// Incoming WM_COPYDATA: the receiver gets a COPYDATASTRUCT over `bytes`, valid while it handles it.
bool Deliver_Copy_Data(HWND window, HWND sender, ULONG_PTR data, std::string_view bytes, DWORD timeout_ms,
                       LRESULT* result);

constexpr DWORD kInfinite = 0xFFFFFFFF;

}  // namespace win
