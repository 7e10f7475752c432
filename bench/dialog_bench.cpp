// Dialog creation from a resource template of 30 controls (dialog_bench.rc): reading the
// template, the window, its controls in dialog units and WM_INITDIALOG, then destruction; and the
// same shown and painted once. The controls are minimal classes registered here, so the figures
// are the dialog code's own. Target: under 5 ms per dialog.

#include <benchmark/benchmark.h>

#include "gdi/wingdi.h"
#include "system/module.h"
#include "win/dialog.h"
#include "win/headless.h"

namespace {

LRESULT CALLBACK Plain_Control(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

INT_PTR CALLBACK Dialog_Proc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

void Register_Controls() {
  for (const char* name : {"Button", "Edit", "Static"}) {
    WNDCLASS wc{};
    wc.lpfnWndProc = &Plain_Control;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
}

void Create_And_Destroy(benchmark::State& state, bool show) {
  Register_Controls();
  HINSTANCE program = GetModuleHandleA(nullptr);
  for (auto _ : state) {
    HWND dialog = CreateDialogParam(program, MAKEINTRESOURCE(100), nullptr, &Dialog_Proc, 0);
    if (!dialog) {
      state.SkipWithError("the dialog could not be made");
      break;
    }
    if (show) {
      ShowWindow(dialog, SW_SHOW);
      UpdateWindow(dialog);
    }
    DestroyWindow(dialog);
    win::Run_Until_Idle();
  }
  // The dialog font's base units, which size everything: "MS Sans Serif" 8 through its
  // metric-compatible face.
  const auto units = static_cast<uintptr_t>(GetDialogBaseUnits());
  state.counters["unit_x"] = LOWORD(units);
  state.counters["unit_y"] = HIWORD(units);
}

void BM_Create_Thirty_Control_Dialog(benchmark::State& state) {
  Create_And_Destroy(state, false);
}
BENCHMARK(BM_Create_Thirty_Control_Dialog)->Unit(benchmark::kMicrosecond);

void BM_Create_Show_Paint_Thirty_Control_Dialog(benchmark::State& state) {
  Create_And_Destroy(state, true);
}
BENCHMARK(BM_Create_Show_Paint_Thirty_Control_Dialog)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
