/*
 * Builds a small demo window: a frame with three clickable tiles and a clock label, all laid out
 * at fixed pixel positions. Each child keeps its own state in GWLP_USERDATA, which starts at zero.
 * For a tile it is the colour index, 0 or 1, which a click toggles. For the clock it is the tick
 * count, which a one-second timer raises. A tile's control id, 0 to 2 and given at creation, picks
 * its row in the colour table and its label. Closing the frame destroys it and posts the quit
 * message that ends the caller's loop.
 */
#include "demo_app.h"

#include <string>

#include "gdi/wingdi.h"

namespace demo {
namespace {

// Rows are indexed by a tile's control id and columns by its colour index, so tile 1 at index 1
// paints RGB(200, 250, 200).
constexpr COLORREF kTileColours[3][2] = {{RGB(200, 40, 40), RGB(250, 200, 200)},
                                         {RGB(40, 160, 40), RGB(200, 250, 200)},
                                         {RGB(40, 40, 200), RGB(200, 200, 250)}};
constexpr UINT_PTR kClockTimer = 1;

void Paint_Tile(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  int id = GetDlgCtrlID(hwnd);
  // A brush is created on each paint and deleted right after the fill, so painting never keeps a
  // GDI object alive.
  HBRUSH brush = CreateSolidBrush(kTileColours[id][Tile_Colour_Index(hwnd)]);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  // The control id is zero-based, so id 1 shows as "Tile 2".
  std::string label = "Tile " + std::to_string(id + 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // The previous font is kept so it can be selected back before EndPaint, leaving the DC as it was
  // handed over.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  DrawText(dc, label.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK Tile_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: Paint_Tile(hwnd); return 0;
    case WM_LBUTTONDOWN:
      // 1 - index flips 0 to 1 and 1 to 0.
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 1 - Tile_Colour_Index(hwnd));
      // No erase is asked for, because the class has no background brush and WM_PAINT fills the
      // whole client area.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK Clock_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The timer posts WM_TIMER every 1000 ms until WM_DESTROY kills it.
    case WM_CREATE: SetTimer(hwnd, kClockTimer, 1000, nullptr); return 0;
    case WM_TIMER:
      SetWindowLongPtr(hwnd, GWLP_USERDATA, Ticks(hwnd) + 1);
      // The text is drawn with a transparent background, so the old count must be erased first or
      // the digits would pile up.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      std::string text = "Ticks: " + std::to_string(Ticks(hwnd));
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      DrawText(dc, text.c_str(), -1, &client, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY: KillTimer(hwnd, kClockTimer); return 0;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

void Register(const char* name, WNDPROC proc, HBRUSH brush) {
  WNDCLASS wc{};
  // A class that is already registered is left as it is, so Create_Demo can run more than once.
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = brush;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(&wc);
}

LRESULT CALLBACK Frame_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    DestroyWindow(hwnd);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

int Tile_Colour_Index(HWND tile) { return static_cast<int>(GetWindowLongPtr(tile, GWLP_USERDATA)); }
int Ticks(HWND clock) { return static_cast<int>(GetWindowLongPtr(clock, GWLP_USERDATA)); }

Demo Create_Demo() {
  Register("DemoFrame", &Frame_Proc, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
  Register("DemoTile", &Tile_Proc, nullptr);
  Register("DemoClock", &Clock_Proc, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
  Demo demo{};
  demo.frame = CreateWindowEx(0, "DemoFrame", "Window system demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320,
                              200, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    // The id passed as HMENU is what GetDlgCtrlID returns in Tile_Proc. Tiles land at x 10, 110
    // and 210, each 90 wide, leaving 10-pixel gaps.
    demo.tiles[i] = CreateWindowEx(0, "DemoTile", "", WS_CHILD | WS_VISIBLE, 10 + i * 100, 10, 90, 90, demo.frame,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(i)), nullptr, nullptr);
  }
  // The clock sits below the tiles, which end at y 100.
  demo.clock = CreateWindowEx(0, "DemoClock", "", WS_CHILD | WS_VISIBLE, 10, 110, 200, 20, demo.frame, nullptr,
                              nullptr, nullptr);
  return demo;
}

}  // namespace demo
