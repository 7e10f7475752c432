// GetMessage wake-up latency: a thread waits in GetMessage (in poll() on its queue's eventfd)
// while another posts to its window; the time from PostMessage to GetMessage returning is
// measured over many rounds, each started only when the waiter is asleep again. A second run
// measures SendMessage's round trip to a window of another thread. Prints the median, the 99th
// percentile and the worst case in microseconds. Target: wake-up under 100 us.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "win/winuser.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2000;
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kStop = WM_USER + 2;

std::atomic<int64_t> g_woken_ns{0};
std::atomic<int> g_rounds_seen{0};

int64_t Now_Ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kPing) return 1;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

void Report(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  std::printf("%-34s median %7.1f us   p99 %7.1f us   max %7.1f us   (%zu rounds)\n", what, us[us.size() / 2],
              us[us.size() * 99 / 100], us.back(), us.size());
}

}  // namespace

int main() {
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "WakeBench";
  RegisterClass(&wc);
  std::promise<HWND> made;
  std::thread waiter([&] {
    made.set_value(CreateWindowEx(0, "WakeBench", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == kStop) break;
      if (msg.message == kPing) {
        g_woken_ns = Now_Ns();
        ++g_rounds_seen;
        continue;
      }
      DispatchMessage(&msg);
    }
  });
  HWND window = made.get_future().get();

  std::vector<double> wake;
  for (int round = 1; round <= kRounds; ++round) {
    // Give the waiter time to go back to sleep in poll(), so that each round measures a wake-up.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    int64_t posted = Now_Ns();
    PostMessage(window, kPing, 0, 0);
    while (g_rounds_seen.load() < round) std::this_thread::yield();
    wake.push_back(static_cast<double>(g_woken_ns.load() - posted) / 1000.0);
  }
  Report("PostMessage to GetMessage wake-up", wake);

  std::vector<double> send;
  for (int round = 0; round < kRounds; ++round) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto start = Clock::now();
    SendMessage(window, kPing, 0, 0);
    send.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  Report("SendMessage round trip (thread)", send);

  PostMessage(window, kStop, 0, 0);
  waiter.join();
  return 0;
}
