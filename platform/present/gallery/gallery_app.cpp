/*
 * Builds the gallery window and drives its input: tile clicks, typing, the clipboard, the wheel, a
 * right-click popup, a name dialog, a question box and the menu. Each frame owns a Frame_State,
 * created on WM_CREATE and freed on WM_NCDESTROY, reached through GWLP_USERDATA. Every input path
 * appends to or trims that state's typed text and then invalidates the frame. Ctrl+N starts a
 * thread that runs Create_Gallery and its own message loop, and publishes its frame under
 * g_threads_mutex. Close_Window_Threads waits until every listed thread has published its frame,
 * then closes each window and joins its thread.
 */
#include "gallery_app.h"

#include <cstring>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "gallery_resources.h"
#include "gdi/wingdi.h"
#include "system/clipboard.h"
#include "system/module.h"
#include "win/dialog.h"
#include "win/resources.h"

namespace gallery {
namespace {

constexpr COLORREF kTileColours[3][2] = {{RGB(200, 40, 40), RGB(250, 200, 200)},
                                         {RGB(40, 160, 40), RGB(200, 250, 200)},
                                         {RGB(40, 40, 200), RGB(200, 200, 250)}};
constexpr const char* kFrameClass = "QuillexGallery";
constexpr const char* kTileClass = "QuillexGalleryTile";
constexpr const char* kPopupClass = "QuillexGalleryPopup";
constexpr const char* kFieldClass = "QuillexGalleryField";
// Returned for WM_GETDLGCODE, so the dialog's key handling passes WM_CHAR on to the field instead
// of keeping it.
constexpr LRESULT kDlgcWantChars = 0x0080;  // DLGC_WANTCHARS: the dialog leaves characters to it

// Windows opened with Ctrl+N, each with the thread running its message loop. The thread sets
// its frame once created, never waiting for the thread that opened it.
struct Window_Thread {
  std::thread thread;
  // Stays null until the thread has created its window, and Close_Window_Threads waits on exactly
  // that.
  HWND frame = nullptr;
};
std::mutex g_threads_mutex;
std::condition_variable g_frame_created;
// A std::list, because the thread lambda holds a reference to its element and list elements keep
// their address as more are appended.
std::list<Window_Thread> g_threads;

void Open_Window_Thread() {
  std::lock_guard lock(g_threads_mutex);
  // Entries are removed only by Close_Window_Threads. With none listed yet, the first new window
  // is number 2, titled "Quillex gallery 2" and placed at x = 40 + 360 * 1 = 400.
  int number = static_cast<int>(g_threads.size()) + 2;
  Window_Thread& t = g_threads.emplace_back();
  t.thread = std::thread([&t, number] {
    std::string title = "Quillex gallery " + std::to_string(number);
    // The window is created on this thread, so its messages are queued to the loop below. Its
    // WM_DESTROY posts WM_QUIT to this thread, which ends that loop.
    HWND frame = Create_Gallery(POINT{40 + 360 * (number - 1), 40}, title.c_str()).frame;
    {
      // This lock can only be taken once Open_Window_Thread has returned and released the mutex,
      // so `t` is fully in the list before its frame is written.
      std::lock_guard created_lock(g_threads_mutex);
      t.frame = frame;
    }
    // Wakes Close_Window_Threads, which checks the frames again.
    g_frame_created.notify_all();
    MSG msg;
    // The loop ends on WM_QUIT, where GetMessage returns 0, or on an error, where it returns -1.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  });
}

// The frame's own state, kept behind GWLP_USERDATA.
struct Frame_State {
  std::string typed;
  // Null when no popup is open. Popup_Proc's WM_DESTROY resets it.
  HWND popup = nullptr;
};

Frame_State* State_Of(HWND frame) {
  // Yields null before WM_CREATE and after WM_NCDESTROY has zeroed the slot.
  return reinterpret_cast<Frame_State*>(GetWindowLongPtr(frame, GWLP_USERDATA));
}

void Draw_Label(HDC dc, const std::string& text, RECT rect, UINT format) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  DrawText(dc, text.c_str(), -1, &rect, format);
  SelectObject(dc, old);
}

LRESULT CALLBACK Tile_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      int id = GetDlgCtrlID(hwnd);
      HBRUSH brush = CreateSolidBrush(kTileColours[id][Tile_Colour_Index(hwnd)]);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      RECT edge = client;
      DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
      Draw_Label(dc, "Tile " + std::to_string(id + 1), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Toggles between 0 and 1, then repaints without erasing, because the paint fills the whole
      // tile.
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 1 - Tile_Colour_Index(hwnd));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK Popup_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      InflateRect(&client, -6, -4);
      Draw_Label(dc, "A popup window.\nClick anywhere or press Esc to close it.", client, DT_LEFT | DT_WORDBREAK);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      // The popup is created with the frame as its owner. Clearing the frame's pointer here stops
      // Open_Popup and Esc from destroying a window that is already gone.
      HWND owner = GetWindow(hwnd, GW_OWNER);
      if (Frame_State* state = owner ? State_Of(owner) : nullptr) state->popup = nullptr;
      // Ends the capture Open_Popup set, so later clicks go back to ordinary hit-testing.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

// A one-line field: characters typed go to its text (Backspace takes the last one back).
LRESULT CALLBACK Field_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETDLGCODE:
      return kDlgcWantChars;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_CHAR: {
      char text[256];
      int n = GetWindowText(hwnd, text, sizeof text);
      auto ch = static_cast<unsigned char>(wparam);
      // Backspace drops the last character. On an empty field it falls through to the printable
      // test and is ignored.
      if (ch == '\b' && n > 0) {
        text[n - 1] = 0;
      } else if (ch >= 0x20 && ch != 0x7F && n + 1 < static_cast<int>(sizeof text)) {
        text[n] = static_cast<char>(ch);
        text[n + 1] = 0;
      } else {
        // Control characters, and characters arriving while the buffer is full, change nothing and
        // cause no repaint.
        return 0;
      }
      SetWindowText(hwnd, text);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
      RECT edge = client;
      DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
      char text[256];
      GetWindowText(hwnd, text, sizeof text);
      InflateRect(&client, -4, 0);
      // DT_NOPREFIX shows '&' as typed instead of turning it into an underline marker.
      Draw_Label(dc, text, client, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

// The name dialog: Enter keeps the field's text (in the std::string the parameter points to),
// Esc leaves it.
INT_PTR CALLBACK Name_Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // Keeps the std::string pointer for WM_COMMAND. FALSE tells the dialog manager not to set
      // the default focus, since the field was just given it.
      SetWindowLongPtr(dialog, DWLP_USER, lparam);
      SetFocus(GetDlgItem(dialog, IDC_NAME_FIELD));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        char text[256];
        GetDlgItemText(dialog, IDC_NAME_FIELD, text, sizeof text);
        *reinterpret_cast<std::string*>(GetWindowLongPtr(dialog, DWLP_USER)) = text;
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      // Every WM_COMMAND counts as handled, including ids other than IDOK and IDCANCEL, which do
      // nothing.
      return TRUE;
    default:
      return FALSE;
  }
}

void Ask_Name(HWND frame) {
  std::string name;
  // Blocks in the dialog's modal loop and returns the value passed to EndDialog, so only Enter
  // (IDOK) adds the name.
  if (DialogBoxParam(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_NAME), frame, &Name_Proc,
                     reinterpret_cast<LPARAM>(&name)) == IDOK) {
    State_Of(frame)->typed += name;
    InvalidateRect(frame, nullptr, TRUE);
  }
}

void Ask_Question(HWND frame) {
  int answer = MessageBox(frame, "Do you like the gallery?", "Gallery question", MB_YESNO | MB_ICONQUESTION);
  // Any answer other than IDYES is recorded as "no".
  State_Of(frame)->typed += answer == IDYES ? "yes" : "no";
  InvalidateRect(frame, nullptr, TRUE);
}

void Open_Popup(HWND frame, POINT screen) {
  Frame_State* state = State_Of(frame);
  // Only one popup exists per frame. Destroying the old one clears state->popup through its
  // WM_DESTROY before the new handle is stored.
  if (state->popup) DestroyWindow(state->popup);
  // The point is in screen coordinates, as a WS_POPUP window is placed on the screen.
  state->popup = CreateWindowEx(0, kPopupClass, "", WS_POPUP | WS_BORDER, screen.x, screen.y, 180, 60, frame, nullptr,
                                nullptr, nullptr);
  // Shown as menus and tooltips are: the frame stays active and keeps the keyboard.
  ShowWindow(state->popup, SW_SHOWNOACTIVATE);
  // Clicks anywhere, also outside the program's windows, come to the popup and close it.
  SetCapture(state->popup);
}

void Copy_Typed(HWND frame) {
  const std::string& typed = State_Of(frame)->typed;
  if (!OpenClipboard(frame)) return;
  EmptyClipboard();
  // One extra byte for the terminating zero that CF_TEXT needs.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, typed.size() + 1);
  if (block) {
    std::memcpy(GlobalLock(block), typed.c_str(), typed.size() + 1);
    GlobalUnlock(block);
    // Once SetClipboardData succeeds, the clipboard owns the block. Only on failure is it freed
    // here.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

void Paste(HWND frame) {
  if (!OpenClipboard(frame)) return;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char* text = static_cast<const char*>(GlobalLock(block));
    // strnlen is bounded by the block size, so text without a terminator is not read past the
    // block.
    State_Of(frame)->typed += std::string(text, strnlen(text, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  InvalidateRect(frame, nullptr, TRUE);
}

void Paint_Frame(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // The typed line spans y 110 to 130, below the tiles (10 to 100). WM_CHAR invalidates the same
  // band.
  RECT line{10, 110, client.right - 10, 130};
  Draw_Label(dc, "Typed: " + State_Of(hwnd)->typed, line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  RECT hint{10, 134, client.right - 10, 154};
  Draw_Label(dc, "Click a tile, type (Ctrl+C copies, Ctrl+V pastes), F2, F3, right-click.", hint, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
}

// The menu bar's commands: the same actions as the keys.
void Run_Command(HWND frame, UINT id) {
  switch (id) {
    case ID_GALLERY_NAME:
      Ask_Name(frame);
      break;
    case ID_GALLERY_QUESTION:
      Ask_Question(frame);
      break;
    case ID_GALLERY_NEW_WINDOW:
      Open_Window_Thread();
      break;
    case ID_GALLERY_EXIT:
      // Posted, so the close runs after the menu command returns and takes the same WM_CLOSE path
      // as any other close.
      PostMessage(frame, WM_CLOSE, 0, 0);
      break;
    case ID_GALLERY_ABOUT:
      MessageBox(frame, "The window system's gallery: windows, menus, dialogs and input.", "About the gallery",
                 MB_OK | MB_ICONINFORMATION);
      break;
  }
}

LRESULT CALLBACK Frame_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Frame_State));
      return 0;
    case WM_PAINT:
      Paint_Frame(hwnd);
      return 0;
    case WM_CHAR: {
      std::string& typed = State_Of(hwnd)->typed;
      auto ch = static_cast<unsigned char>(wparam);
      if (ch == '\b') {
        if (!typed.empty()) typed.pop_back();
      } else if (ch >= 0x20 && ch != 0x7F) {
        typed += static_cast<char>(ch);
      } else {
        return 0;
      }
      // Only the typed line is repainted. A right edge of 10000 covers any frame width.
      RECT line{0, 110, 10000, 130};
      InvalidateRect(hwnd, &line, TRUE);
      return 0;
    }
    case WM_KEYDOWN:
      // Each test is independent. GetKeyState is negative while Ctrl is held, so Ctrl+C, Ctrl+V
      // and Ctrl+N need it down.
      if (wparam == VK_ESCAPE && State_Of(hwnd)->popup) DestroyWindow(State_Of(hwnd)->popup);
      if (GetKeyState(VK_CONTROL) < 0 && wparam == 'C') Copy_Typed(hwnd);
      if (GetKeyState(VK_CONTROL) < 0 && wparam == 'V') Paste(hwnd);
      if (GetKeyState(VK_CONTROL) < 0 && wparam == 'N') Open_Window_Thread();
      if (wparam == VK_F2) Ask_Name(hwnd);
      if (wparam == VK_F3) Ask_Question(hwnd);
      return 0;
    case WM_COMMAND:
      Run_Command(hwnd, LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL: {
      // The high word is the signed wheel delta. 240 gives 2 notches and "++", -120 gives "-", and
      // deltas below 120 in size give nothing.
      int notches = static_cast<short>(HIWORD(wparam)) / WHEEL_DELTA;
      State_Of(hwnd)->typed += std::string(static_cast<size_t>(notches < 0 ? -notches : notches), notches < 0 ? '-' : '+');
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_RBUTTONUP: {
      // The pointer position arrives in client coordinates and is converted so the popup opens
      // under it.
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ClientToScreen(hwnd, &at);
      Open_Popup(hwnd, at);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Ends the message loop of the thread that created this frame: the main loop, or one Ctrl+N
      // thread's.
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets. Zeroing the slot makes Typed_Text and
      // Popup return empty values afterwards.
      delete State_Of(hwnd);
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return DefWindowProc(hwnd, message, wparam, lparam);
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

// Each Create_Gallery call, including those on Ctrl+N threads, comes through here, and an existing
// class is left untouched.
void Register(const char* name, WNDPROC proc, HBRUSH brush, UINT style = 0, HICON icon = nullptr) {
  WNDCLASS wc{};
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.style = style;
  wc.hIcon = icon;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = brush;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(&wc);
}

}  // namespace

int Tile_Colour_Index(HWND tile) {
  return static_cast<int>(GetWindowLongPtr(tile, GWLP_USERDATA));
}

std::string Typed_Text(HWND frame) {
  Frame_State* state = State_Of(frame);
  return state ? state->typed : std::string();
}

HWND Popup(HWND frame) {
  Frame_State* state = State_Of(frame);
  return state ? state->popup : nullptr;
}

void Close_Window_Threads() {
  std::list<Window_Thread> threads;
  {
    std::unique_lock lock(g_threads_mutex);
    // Waits until every listed thread has published its frame, so none of the PostMessage calls
    // below gets a null window.
    g_frame_created.wait(lock, [] {
      for (const Window_Thread& t : g_threads) {
        if (!t.frame) return false;
      }
      return true;
    });
    // The list is taken out under the lock, but the joins below run without holding it.
    threads.swap(g_threads);
  }
  for (Window_Thread& t : threads) {
    // WM_CLOSE destroys the frame, whose WM_DESTROY quits that thread's loop, so the join returns.
    PostMessage(t.frame, WM_CLOSE, 0, 0);
    t.thread.join();
  }
}

Gallery Create_Gallery(POINT position, const char* title) {
  Register(kFrameClass, &Frame_Proc, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1), 0,
           LoadIcon(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_GALLERY)));
  Register(kFieldClass, &Field_Proc, nullptr);
  Register(kTileClass, &Tile_Proc, nullptr);
  // CS_SAVEBITS lets the area under the popup be restored when it closes.
  Register(kPopupClass, &Popup_Proc, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1), CS_SAVEBITS);
  Gallery g;
  // A 340 × 240 frame whose menu bar comes from the IDR_GALLERY resource.
  g.frame = CreateWindowEx(0, kFrameClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, position.x, position.y, 340,
                           240, nullptr, LoadMenu(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDR_GALLERY)),
                           nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    g.tiles[i] = CreateWindowEx(0, kTileClass, "", WS_CHILD | WS_VISIBLE, 10 + i * 100, 10, 90, 90, g.frame,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(i)), nullptr, nullptr);
  }
  // Keys go to the frame, which handles the typing and shortcuts.
  SetFocus(g.frame);
  return g;
}

}  // namespace gallery
