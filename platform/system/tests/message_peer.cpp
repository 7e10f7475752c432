// Another process with a window, for the tests of messages between processes. It starts as
// the first copy of a program does: it creates the named semaphore (exit code 3 when it already
// existed), makes its window, publishes the window's handle in the named shared section, and
// runs its message loop until the window is closed.
//
// Its window answers: WM_COPYDATA with a checksum of the kind and the bytes; kStore (posted)
// keeps wParam; kRecall returns what was kept; kStall sleeps lParam milliseconds; kState returns
// 2 when the window is visible plus 1 when it is the foreground window.

#include "message_peer.h"

#include <chrono>
#include <thread>

#include "system/message_transport.h"
#include "system/sync.h"
#include "win/winuser.h"

namespace {

WPARAM kept = 0;

LRESULT CALLBACK Peer_Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA: {
      auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (!wparam) return 0;  // the sender's window must come along
      return Checksum(record->dwData, static_cast<const char*>(record->lpData), record->cbData);
    }
    case kStore:
      kept = wparam;
      return 0;
    case kRecall:
      return static_cast<LRESULT>(kept);
    case kStall:
      std::this_thread::sleep_for(std::chrono::milliseconds(lparam));
      return 1;
    case kState:
      return (IsWindowVisible(window) ? 2 : 0) + (GetForegroundWindow() == window ? 1 : 0);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, argv[1]);
  if (!semaphore) return 4;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  if (!sys::Start_Message_Transport()) return 5;
  WNDCLASS window_class{};
  window_class.lpfnWndProc = Peer_Proc;
  window_class.lpszClassName = "QuillexMessagePeer";
  RegisterClass(&window_class);
  HWND window = CreateWindowEx(0, "QuillexMessagePeer", "Peer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HWND), argv[2]);
  auto* instance = static_cast<HWND*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!window || !instance) return 6;
  *instance = window;
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  *instance = nullptr;
  UnmapViewOfFile(instance);
  CloseHandle(section);
  sys::Stop_Message_Transport();
  CloseHandle(semaphore);
  return 0;
}
