#pragma once
// The window system's own controls for presenters and tests: the clock that drives timers, the
// screen, window surfaces, injected input, modal loops and the handler of message boxes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "win/winuser.h"

namespace win {

// The clock behind GetTickCount, message times and timers: the monotonic clock, unless the
// installed presenter chooses the test clock (win/presenter.h), which only moves when
// Advance_Clock or Set_Clock is called. The two count from different times, so a presenter
// chooses once, when it is installed.
DWORD Clock_Now();
void Advance_Clock(DWORD ms);
void Set_Clock(DWORD now_ms);
// The earliest time a timer of the calling thread is due, or false when it has none.
bool Next_Timer_Due(DWORD* due_ms);

// The thread ids GetWindowThreadProcessId reports (the kernel's thread ids).
DWORD Current_Thread_Id();
DWORD Current_Process_Id();

// The screen: its size, the desktop's background surface, and what the screen shows: the
// desktop with the top-level windows over it in z-order. While the desktop is locked
// (LockWindowUpdate), the screen stays as it was at locking and desktop device contexts draw
// on it, over the windows, as drag frames do.
//
// Surfaces belong to threads: a top-level window's surface is drawn and read only on the
// window's owner thread, so its pixels need no lock. Device contexts over it are made only
// there (GetDC and BeginPaint on another thread give nullptr), a resize made by another thread
// reaches the surface when the owner next draws, and a presenter reads it in Surface_Damaged.
// Capture_Screen and Screen_Pixel show the calling thread's windows over the desktop.
void Set_Screen_Size(int width, int height);
gdi::Surface* Desktop_Surface();
gdi::Surface Capture_Screen();
COLORREF Screen_Pixel(POINT screen);
// The surface of a top-level window of the calling thread (its window rectangle); nullptr for
// child windows and windows of other threads.
gdi::Surface* Window_Surface(HWND top_level);
// Top-level windows from the top of the z-order down.
std::vector<HWND> Top_Level_Windows();

// Injected input at screen points, turned into the messages a real mouse and keyboard give:
// hit testing, WM_SETCURSOR, activation, capture, double clicks, key states. Messages are posted
// to the owner thread's queue; the calling thread should be that thread or let it run.
enum class Mouse_Button { kLeft, kRight, kMiddle };
void Inject_Mouse_Move(POINT screen);
void Inject_Mouse_Button(Mouse_Button button, bool down, POINT screen);
void Inject_Key(int virtual_key, bool down);
// A turn of the wheel by `delta` (WHEEL_DELTA a notch, positive away from the user).
void Inject_Mouse_Wheel(int delta, POINT screen);
// A character with no key behind it (WM_CHAR to the focus window).
void Inject_Char(char ch);

// The character a key gives with the current shift, control and caps-lock states (0 for none),
// as TranslateMessage makes WM_CHAR; and the key (with or without shift) that types a character.
char Char_For_Key(int virtual_key);
bool Key_For_Char(char ch, int* virtual_key, bool* shift);

// Runs the calling thread's messages (sent, posted, input, paint, timers due) until none is left.
// Returns the number of messages dispatched.
int Run_Until_Idle();
// True while the innermost window procedure call runs a message retrieved from the queue
// (posted or input) rather than one sent; tests check message sequences with it.
bool In_Posted_Message();

// Modal loops: Run_Modal_Loop dispatches the calling thread's messages until End_Modal_Loop is
// called for the same window (from any window procedure run by the loop) and returns the result
// given there. Loops nest. WM_QUIT ends the loop with -1 and is posted again for the outer loop.
// `pre_dispatch` (a dialog's keyboard handling) sees each message first and returns true when
// it took care of it.
INT_PTR Run_Modal_Loop(HWND window, const std::function<bool(MSG*)>& pre_dispatch = nullptr);
bool End_Modal_Loop(HWND window, INT_PTR result);
bool Is_In_Modal_Loop(HWND window);
// When a loop finds no message it asks the presenter's Modal_Idle, then waits.

// The result of a box's default button (MB_DEFBUTTONn over its button set).
int Default_Message_Box_Answer(UINT type);

// The current cursor's stock name number (32512 for the arrow) or resource number, 0 for none.
int Cursor_Id(HCURSOR cursor);

}  // namespace win
