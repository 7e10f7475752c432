// Per-thread message queues: sending (direct on the owner thread, marshalled from others),
// posting, retrieval in the platform's order (sent, posted and input, quit, paint, timers),
// timers on the window system's clock, modal loops and delivery from other processes.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "internal.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

// The test clock and the real clock both read 1000 at their start.
std::atomic<DWORD> g_test_clock{1000};
std::atomic<bool> g_real_clock{true};

DWORD Real_Clock_Ms() {
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return static_cast<DWORD>(1000 + ms);
}

// Compares as a signed difference so that due times keep working across the 32-bit wrap. For
// example, now 5 and due 0xFFFFFFF0 gives +21, so the timer is due.
bool Due(DWORD now, DWORD due) {
  return static_cast<int32_t>(now - due) >= 0;
}

void Retire(const std::shared_ptr<Queue>& q);
bool Wait_For_Change(Queue& q, uint64_t generation, int wait_ms, bool with_descriptors);

// Held per thread, so the queue is retired when its thread exits.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) Retire(queue);
  }
};
thread_local QueueHolder t_queue;

// Stores the result under the sender's queue lock and signals the sender, waking it from
// Send_To_Thread.
void Complete(const std::shared_ptr<Sent>& s, LRESULT result) {
  std::lock_guard<std::mutex> lock(s->reply_to->mutex);
  s->result = result;
  s->done = true;
  Signal(*s->reply_to);
}

void Retire(const std::shared_ptr<Queue>& q) {
  std::deque<std::shared_ptr<Sent>> pending;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // Once alive is false, Push_Posted, Send_To_Thread and Tell_Presenter refuse this queue.
    q->alive = false;
    pending.swap(q->incoming);
    q->posted.clear();
    q->timers.clear();
    q->presenter_calls.clear();
  }
  // Senders still waiting on this thread are released with a result of 0, so none of them waits
  // forever.
  for (auto& s : pending) Complete(s, 0);
  std::vector<HWND> top_levels;
  {
    Lock lock(St().mutex);
    {
      std::lock_guard<std::mutex> table_lock(Queues().mutex);
      Queues().by_thread.erase(q->thread_id);
    }
    // Windows left by the thread can never handle a message again: they go, without messages,
    // with their descendants.
    std::vector<HWND> orphans;
    for (auto& [handle, w] : St().windows) {
      if (w->queue != q) continue;
      orphans.push_back(w->handle);
      if (!w->parent && w->presented) top_levels.push_back(w->handle);
    }
    for (HWND hwnd : orphans) Remove_Silently(hwnd);
  }
  // This is the owner thread, at its end.
  if (Presenter* presenter = Installed_Presenter()) {
    // The presenter is told after the state lock is released, so its callbacks may call back into
    // the window system.
    for (HWND top : top_levels) presenter->Window_Destroyed(top);
  }
}

// Runs the messages other threads are waiting on. Returns whether any ran.
bool Process_Incoming(Queue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<Sent> s;
    {
      // Messages are taken one at a time and the lock is dropped while each runs, so other threads
      // can keep sending. Handlers may also send to this thread.
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.incoming.empty()) return any;
      s = q.incoming.front();
      q.incoming.pop_front();
    }
    any = true;
    // send_depth is what InSendMessage reports while a handler runs.
    ++q.send_depth;
    LRESULT result = Call_Proc(s->hwnd, s->message, s->wparam, s->lparam);
    --q.send_depth;
    Complete(s, result);
  }
}

// Hands a message to another thread and waits for its result, running messages sent to this
// thread meanwhile so that two threads sending to each other do not block.
bool Send_To_Thread(const std::shared_ptr<Queue>& target, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                    DWORD timeout_ms, LRESULT* result) {
  auto me = Current_Queue();
  auto s = std::make_shared<Sent>(Sent{hwnd, message, wparam, lparam, me});
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    // A dead target fails at once; the result is left untouched.
    if (!target->alive) return false;
    target->incoming.push_back(s);
    Signal(*target);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Messages sent to this thread are handled while it waits, so two threads sending to each
    // other both make progress.
    Process_Incoming(*me);
    uint64_t generation;
    {
      std::lock_guard<std::mutex> lock(me->mutex);
      if (s->done) {
        if (result) *result = s->result;
        return true;
      }
      // A send that arrived after the last pass is handled before sleeping.
      if (!me->incoming.empty()) continue;
      // The generation is read under the same lock as the done check, so a reply arriving before
      // the wait still wakes it.
      generation = me->generation;
    }
    int wait_ms = -1;
    if (timeout_ms != kInfinite) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      // The remaining time is rounded up and floored at zero, so a late pass polls without
      // blocking.
      wait_ms = static_cast<int>(std::max<int64_t>(0, left));
    }
    // The sender waits for its answer and for sends to itself, not for a presenter's input.
    if (!Wait_For_Change(*me, generation, wait_ms, false) && timeout_ms != kInfinite) {
      {
        std::lock_guard<std::mutex> lock(me->mutex);
        // A reply that arrived just as the wait timed out is still collected.
        if (s->done) continue;
      }
      {
        std::lock_guard<std::mutex> target_lock(target->mutex);
        auto& in = target->incoming;
        auto it = std::find(in.begin(), in.end(), s);
        if (it != in.end()) {
          // A message the target has not started is withdrawn, and the send fails.
          in.erase(it);
          return false;
        }
      }
      // Already running: its parameters may point into the caller's memory, so it is waited for.
      timeout_ms = kInfinite;
    }
  }
}

bool Matches(const MSG& m, HWND filter, UINT low, UINT high) {
  // A filter of -1 selects only messages without a window. Any other non-null filter accepts the
  // window and its descendants. A range of 0,0 accepts every message.
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter && !Is_Descendant(filter, m.hwnd)) {
    return false;
  }
  return (low == 0 && high == 0) || (m.message >= low && m.message <= high);
}

bool Range_Has(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

// Pre-order over the windows of one queue: parents paint before their children, lower siblings
// before higher ones, so that what is on top is drawn last.
Window* Find_Paint(Window* w, Queue* q, HWND filter) {
  // A hidden window hides its whole subtree, so nothing below it is searched.
  if (!(w->style & WS_VISIBLE)) return nullptr;
  bool candidate = !filter || filter == w->handle || Is_Descendant(filter, w->handle);
  // Only windows owned by the calling queue are returned, so each thread paints its own windows.
  if (candidate && w->queue.get() == q && Needs_Paint(w) && !Is_Locked(w)) return w;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    if (Window* found = Find_Paint(Find(*it), q, filter)) return found;
  }
  return nullptr;
}

MSG Make_Msg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return MSG{hwnd, message, wparam, lparam, Clock_Now(), Cursor_Pos()};
}

// The locked part of a look at the queue: posted and input messages, quit, paint, timers.
bool Peek_Locked(Queue& q, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  // The state lock is taken before the queue lock, as in every function here that holds both.
  Lock state_lock(St().mutex);
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
      if (it->hwnd && !Find(it->hwnd)) {
        it = q.posted.erase(it);  // its window is gone
        continue;
      }
      if (Matches(*it, filter, low, high)) {
        *out = *it;
        if (remove) {
          q.posted.erase(it);
          // Key state is updated only when a message is removed, so peeking leaves it alone.
          Sync_Key_State(*out);
        }
        return true;
      }
      ++it;
    }
    // The quit flag is reported only once no posted message matches, and it is reported whatever
    // the filter.
    if (q.quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, Clock_Now(), Cursor_Pos()};
      if (remove) q.quit = false;
      return true;
    }
  }
  // WM_PAINT is never queued: it is produced while a window still needs painting and is not
  // removed until that window is painted.
  if (Range_Has(WM_PAINT, low, high) && filter != reinterpret_cast<HWND>(-1)) {
    for (auto it = St().top_levels.rbegin(); it != St().top_levels.rend(); ++it) {
      if (Window* w = Find_Paint(Find(*it), &q, filter)) {
        *out = Make_Msg(w->handle, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  if (Range_Has(WM_TIMER, low, high)) {
    std::lock_guard<std::mutex> lock(q.mutex);
    DWORD now = Clock_Now();
    Timer* best = nullptr;
    for (auto& t : q.timers) {
      if (!Due(now, t.due)) continue;
      if (filter == reinterpret_cast<HWND>(-1) ? t.hwnd != nullptr
                                               : (filter && t.hwnd != filter && !Is_Descendant(filter, t.hwnd))) {
        continue;
      }
      // Among the due timers, the one due earliest wins.
      if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (best) {
      *out = Make_Msg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      // The timer is rescheduled from now, not from its old due time, so missed intervals do not
      // pile up. For example, with interval 100 and due 1000, removal at 1250 yields one WM_TIMER
      // and a next due time of 1350.
      if (remove) best->due = now + best->interval;
      return true;
    }
  }
  return false;
}

bool Peek_Core(Queue& q, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  // Messages sent from other threads and presenter calls run before anything is returned, just as
  // the incoming sends would.
  Process_Incoming(q);
  Run_Presenter_Calls(q);
  bool found = Peek_Locked(q, out, filter, low, high, remove);
  // Pending damage is flushed unless a WM_PAINT is about to be handled.
  if (!found || out->message != WM_PAINT) Flush_Damage(q);
  return found;
}

// Milliseconds until the queue's earliest timer is due on the real clock; -1 when it has none
// or the test clock runs (Advance_Clock wakes the queues itself).
int Timer_Wait_Ms(Queue& q) {
  if (!g_real_clock) return -1;
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.timers.empty()) return -1;
  DWORD next = q.timers.front().due;
  for (auto& t : q.timers) {
    if (static_cast<int32_t>(t.due - next) < 0) next = t.due;
  }
  // For example, a next due time of 1500 at 1420 gives 80; an overdue timer gives 0.
  return std::max(0, static_cast<int32_t>(next - Clock_Now()));
}

// The shorter of two waits in milliseconds, -1 meaning no limit.
int Shorter_Wait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

uint64_t Generation(Queue& q) {
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.generation;
}

// Waits with poll() until q is signalled after `generation`, one of the presenter's descriptors
// is readable (then handed to it), or wait_ms passes (-1: no limit). Returns false on timeout.
bool Wait_For_Change(Queue& q, uint64_t generation, int wait_ms, bool with_descriptors) {
  // If the queue was signalled after the caller read the generation, the wait returns at once, so
  // no signal is slept through.
  if (Generation(q) != generation) return true;
  Presenter* presenter = with_descriptors ? Installed_Presenter() : nullptr;
  std::vector<pollfd> fds{pollfd{q.wake_fd, POLLIN, 0}};
  if (presenter) {
    for (int fd : presenter->Wait_Descriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
  }
  int ready = poll(fds.data(), fds.size(), wait_ms);
  if (ready <= 0) return ready < 0;  // a signal counts as a change: the caller looks again
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    (void)!read(q.wake_fd, &count, sizeof count);
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    // Descriptors the presenter supplied are handed back to it once readable.
    if (fds[i].revents) presenter->Descriptor_Ready(fds[i].fd);
  }
  return true;
}

// Waits for the calling thread's next change: a message, a due timer or presenter input.
void Wait_For_Input(Queue& q, uint64_t generation) {
  Wait_For_Change(q, generation, Timer_Wait_Ms(q), true);
}

std::shared_ptr<Queue> Queue_Of(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  return w ? w->queue : nullptr;
}

}  // namespace

std::shared_ptr<Queue> Current_Queue() {
  // The queue is created on the thread's first use and registered so other threads can find it by
  // thread id.
  if (!t_queue.queue) {
    auto q = std::make_shared<Queue>();
    q->thread_id = Current_Thread_Id();
    std::lock_guard<std::mutex> lock(Queues().mutex);
    Queues().by_thread[q->thread_id] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

// The eventfd is non-blocking, so the drain in Wait_For_Change never stalls.
Queue::Queue() : wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Queue::~Queue() {
  if (wake_fd >= 0) close(wake_fd);
}

// The caller must hold q.mutex; Wake is the variant that takes it.
void Signal(Queue& q) {
  ++q.generation;
  uint64_t one = 1;
  (void)!write(q.wake_fd, &one, sizeof one);
}

void Wake(Queue& q) {
  std::lock_guard<std::mutex> lock(q.mutex);
  Signal(q);
}

void Wake_All_Queues() {
  std::lock_guard<std::mutex> lock(Queues().mutex);
  for (auto& [id, weak] : Queues().by_thread) {
    // The table holds weak pointers, so queues already destroyed are skipped.
    if (auto q = weak.lock()) Wake(*q);
  }
}

bool Push_Posted(Queue& q, const MSG& msg) {
  std::lock_guard<std::mutex> lock(q.mutex);
  // Posting to a retired queue fails.
  if (!q.alive) return false;
  q.posted.push_back(msg);
  Signal(q);
  return true;
}

void Remove_Timers(Window* w) {
  std::lock_guard<std::mutex> lock(w->queue->mutex);
  auto& timers = w->queue->timers;
  // Drops every timer of this window from its owner's queue.
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == w->handle; }),
               timers.end());
}

}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------------------------
// Sending and posting

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A broadcast is sent to each top-level window in turn, and the results are discarded.
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : win::Top_Level_Windows()) SendMessage(top, message, wparam, lparam);
    return 0;
  }
  LRESULT result = 0;
  if (!win::Is_Local_Handle(hwnd)) {
    SendMessageTimeout(hwnd, message, wparam, lparam, SMTO_NORMAL, win::kInfinite,
                       reinterpret_cast<DWORD_PTR*>(&result));
    return result;
  }
  auto q = Queue_Of(hwnd);
  if (!q) return 0;
  // On the owner thread the window procedure is called directly, with no queuing.
  if (q == Current_Queue()) return Call_Proc(hwnd, message, wparam, lparam);
  Send_To_Thread(q, hwnd, message, wparam, lparam, win::kInfinite, &result);
  return result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT, UINT timeout_ms,
                           DWORD_PTR* result) {
  LRESULT r = 0;
  bool ok;
  if (!win::Is_Local_Handle(hwnd)) {
    win::ForeignWindows* foreign;
    {
      Lock lock(St().mutex);
      foreign = St().foreign;
    }
    ok = Send_Foreign(foreign, hwnd, message, wparam, lparam, timeout_ms, &r);
  } else {
    auto q = Queue_Of(hwnd);
    if (!q) {
      ok = false;
    } else if (q == Current_Queue()) {
      r = Call_Proc(hwnd, message, wparam, lparam);
      ok = true;
    } else {
      ok = Send_To_Thread(q, hwnd, message, wparam, lparam, timeout_ms, &r);
    }
  }
  // The result is written even on failure, as 0 when nothing ran.
  if (result) *result = static_cast<DWORD_PTR>(r);
  return ok ? 1 : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A null window posts a thread message to the caller.
  if (!hwnd) return PostThreadMessage(win::Current_Thread_Id(), message, wparam, lparam);
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : win::Top_Level_Windows()) PostMessage(top, message, wparam, lparam);
    return TRUE;
  }
  if (!win::Is_Local_Handle(hwnd)) {
    win::ForeignWindows* foreign;
    {
      Lock lock(St().mutex);
      foreign = St().foreign;
    }
    // A posted pointer would outlive what it points to even if its data could cross.
    return foreign && Crossing_Of(message) == Crossing::kNumbers && foreign->Post(hwnd, message, wparam, lparam);
  }
  return Post_Local(hwnd, message, wparam, lparam);
}

// A thread with no queue yet can receive only from itself: its queue is created then, and any
// other caller fails.
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Queue> q;
  MSG msg;
  {
    std::lock_guard<std::mutex> lock(Queues().mutex);
    auto it = Queues().by_thread.find(thread_id);
    if (it != Queues().by_thread.end()) q = it->second.lock();
  }
  msg = MSG{nullptr, message, wparam, lparam, win::Clock_Now(), Cursor_Pos()};
  if (!q && thread_id == win::Current_Thread_Id()) q = Current_Queue();
  return q && Push_Posted(*q, msg);
}

// Quitting is a flag, not a queued message, so posted messages are retrieved first.
void PostQuitMessage(int exit_code) {
  auto q = Current_Queue();
  std::lock_guard<std::mutex> lock(q->mutex);
  q->quit = true;
  q->quit_code = exit_code;
  Signal(*q);
}

// ---------------------------------------------------------------------------------------------
// Retrieval and dispatch

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  if (!msg) return FALSE;
  auto q = Current_Queue();
  if (!Peek_Core(*q, msg, hwnd, filter_min, filter_max, remove & PM_REMOVE)) return FALSE;
  // The message time and cursor position change only when a message is removed.
  if (remove & PM_REMOVE) {
    q->message_time = msg->time;
    q->message_pos = msg->pt;
  }
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  // A null MSG returns -1. The result is 0 for WM_QUIT and nonzero otherwise.
  if (!msg) return -1;
  auto q = Current_Queue();
  for (;;) {
    // The generation is read before the peek, so a message arriving between peek and wait still
    // wakes the thread.
    uint64_t generation = Generation(*q);
    if (PeekMessage(msg, hwnd, filter_min, filter_max, PM_REMOVE)) return msg->message != WM_QUIT;
    Wait_For_Input(*q, generation);
  }
}

BOOL WaitMessage() {
  auto q = Current_Queue();
  uint64_t generation = Generation(*q);
  MSG msg;
  // Returns at once if anything is waiting, without consuming it.
  if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  Wait_For_Input(*q, generation);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD timeout_ms, DWORD) {
  // Waiting on handles is not supported: only the message-queue wait with count 0 works.
  if (count != 0) return WAIT_FAILED;
  auto q = Current_Queue();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    uint64_t generation = Generation(*q);
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0;
    int wait_ms = -1;
    if (timeout_ms != win::kInfinite) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return WAIT_TIMEOUT;
      wait_ms = static_cast<int>(left);
    }
    // The wait ends at the deadline or at the next timer, whichever comes first.
    Wait_For_Change(*q, generation, Shorter_Wait(wait_ms, Timer_Wait_Ms(*q)), true);
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A menu being tracked, a pressed scroll bar and the caret each take their messages first, in
  // this order.
  if (Menu_Takes_Message(*msg)) return 0;  // a menu being tracked has the thread's input
  // A scroll bar being pressed takes its window's mouse and repeat messages first.
  if (Scroll_Gesture_Message(*msg) || Caret_Message(*msg)) return 0;
  // A timer with a procedure calls that procedure directly, with the current clock, instead of the
  // window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, win::Clock_Now());
    return 0;
  }
  if (!msg->hwnd) return 0;
  // WM_PAINT goes through Send_Paint rather than straight to the window procedure.
  if (msg->message == WM_PAINT) {
    Send_Paint(msg->hwnd);
    return 0;
  }
  return Call_Proc(msg->hwnd, msg->message, msg->wParam, msg->lParam, true);
}

BOOL InSendMessage() {
  return Current_Queue()->send_depth > 0;
}
LONG GetMessageTime() {
  return static_cast<LONG>(Current_Queue()->message_time);
}
DWORD GetMessagePos() {
  POINT p = Current_Queue()->message_pos;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  std::shared_ptr<Queue> q = hwnd ? Queue_Of(hwnd) : Current_Queue();
  if (!q) return 0;
  // Intervals below USER_TIMER_MINIMUM are raised to it.
  elapse_ms = std::max(elapse_ms, USER_TIMER_MINIMUM);
  DWORD now = win::Clock_Now();
  std::lock_guard<std::mutex> lock(q->mutex);
  // Thread timers get a fresh id from the queue; window timers keep the caller's id.
  if (!hwnd) id = q->next_timer_id++;
  for (auto& t : q->timers) {
    // Setting an existing window-and-id pair replaces that timer and restarts its interval.
    if (t.hwnd == hwnd && t.id == id) {
      t = Timer{hwnd, id, elapse_ms, now + elapse_ms, proc};
      // Waiting threads are woken so they recompute how long to sleep.
      Signal(*q);
      // A window timer with id 0 returns 1, so the result is never 0 on success.
      return hwnd ? (id ? id : 1) : id;
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse_ms, now + elapse_ms, proc});
  Signal(*q);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q = hwnd ? Queue_Of(hwnd) : Current_Queue();
  if (!q) return FALSE;
  std::lock_guard<std::mutex> lock(q->mutex);
  auto& timers = q->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // Returns FALSE when no timer matches; only the first match is removed.
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

DWORD GetTickCount() {
  return win::Clock_Now();
}

// ---------------------------------------------------------------------------------------------
// The window system's own controls

namespace win::detail {

void Select_Clock(bool real) {
  g_real_clock = real;
  // Waiting queues are woken so they recompute timer waits under the newly selected clock.
  Wake_All_Queues();
}

}  // namespace win::detail

namespace win {

DWORD Clock_Now() {
  return g_real_clock ? Real_Clock_Ms() : g_test_clock.load();
}

void Advance_Clock(DWORD ms) {
  g_test_clock += ms;
  // Sleeping queues are woken so timers due at the new time fire.
  Wake_All_Queues();
}

void Set_Clock(DWORD now_ms) {
  g_test_clock = now_ms;
  Wake_All_Queues();
}


bool Next_Timer_Due(DWORD* due_ms) {
  auto q = Current_Queue();
  std::lock_guard<std::mutex> lock(q->mutex);
  if (q->timers.empty()) return false;
  DWORD next = q->timers.front().due;
  for (auto& t : q->timers) {
    // Uses the same wrap-safe comparison as Due.
    if (static_cast<int32_t>(t.due - next) < 0) next = t.due;
  }
  if (due_ms) *due_ms = next;
  return true;
}

DWORD Current_Thread_Id() {
  // The kernel thread id, as used for the queue table.
  return static_cast<DWORD>(syscall(SYS_gettid));
}

int Run_Until_Idle() {
  int count = 0;
  MSG msg;
  // The bound only stops a window that keeps posting to itself forever.
  while (count < 1000000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is put back so the program's own loop still sees it.
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the program's own loop
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++count;
  }
  return count;
}

// Pumps messages until End_Modal_Loop marks this loop ended, WM_QUIT arrives, or the window is
// gone. The loop lives on the stack, and the queue's list points to it only while this call runs.
INT_PTR Run_Modal_Loop(HWND window, const std::function<bool(MSG*)>& pre_dispatch) {
  auto q = Current_Queue();
  ModalLoop loop{window};
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->modal_loops.push_back(&loop);
  }
  // ended is read under the queue lock because End_Modal_Loop may run on another thread.
  auto ended = [&] {
    std::lock_guard<std::mutex> lock(q->mutex);
    return loop.ended;
  };
  while (!ended()) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        std::lock_guard<std::mutex> lock(q->mutex);
        // A quit ends the loop with -1 and is reposted for the outer loop.
        loop.result = -1;
        break;
      }
      if (pre_dispatch && pre_dispatch(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    if (!IsWindow(window)) {
      std::lock_guard<std::mutex> lock(q->mutex);
      if (!loop.ended) loop.result = -1;  // nobody is left to end it
      break;
    }
    Presenter* presenter = Installed_Presenter();
    // When the presenter's idle hook reports that it did something, the loop looks again instead
    // of sleeping.
    if (presenter && presenter->Modal_Idle(window)) continue;
    WaitMessage();
  }
  std::lock_guard<std::mutex> lock(q->mutex);
  q->modal_loops.erase(std::remove(q->modal_loops.begin(), q->modal_loops.end(), &loop), q->modal_loops.end());
  return loop.result;
}

bool End_Modal_Loop(HWND window, INT_PTR result) {
  auto q = Queue_Of(window);
  if (!q) return false;
  std::lock_guard<std::mutex> lock(q->mutex);
  // The innermost unended loop for the window is ended first.
  for (auto it = q->modal_loops.rbegin(); it != q->modal_loops.rend(); ++it) {
    if ((*it)->window == window && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      Signal(*q);
      return true;
    }
  }
  return false;
}

bool Is_In_Modal_Loop(HWND window) {
  auto q = Queue_Of(window);
  if (!q) return false;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto* loop : q->modal_loops) {
    if (loop->window == window && !loop->ended) return true;
  }
  return false;
}

bool Deliver_Posted_Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only messages whose parameters are plain numbers are delivered, since pointers cannot cross.
  return detail::Crossing_Of(message) == detail::Crossing::kNumbers && detail::Post_Local(window, message, wparam, lparam);
}

bool Deliver_Sent_Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms, LRESULT* result) {
  return detail::Crossing_Of(message) == detail::Crossing::kNumbers &&
         detail::Deliver_Local(window, message, wparam, lparam, timeout_ms, result);
}

}  // namespace win

bool win::detail::Post_Local(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Queue> q;
  MSG msg;
  {
    Lock lock(St().mutex);
    Window* w = Find(window);
    if (!w) return false;
    q = w->queue;
    // The message is built under the lock so its time and cursor position match the moment the
    // window was found.
    msg = MSG{window, message, wparam, lparam, Clock_Now(), Cursor_Pos()};
  }
  return Push_Posted(*q, msg);
}

bool win::detail::Deliver_Local(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
                                LRESULT* result) {
  auto q = Queue_Of(window);
  if (!q) return false;
  if (q == Current_Queue()) {
    LRESULT r = Call_Proc(window, message, wparam, lparam);
    if (result) *result = r;
    return true;
  }
  return Send_To_Thread(q, window, message, wparam, lparam, timeout_ms, result);
}

bool win::Deliver_Copy_Data(HWND window, HWND sender, ULONG_PTR data, std::string_view bytes, DWORD timeout_ms,
                       LRESULT* result) {
  // The bytes are copied so the COPYDATASTRUCT points to memory owned here. The delivery below
  // waits for the handler, including after a timeout once the handler has started, so the copy
  // outlives it. An empty payload gives a null data pointer.
  std::string copy(bytes);
  COPYDATASTRUCT record{data, static_cast<DWORD>(copy.size()), copy.empty() ? nullptr : copy.data()};
  return detail::Deliver_Local(window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                               reinterpret_cast<LPARAM>(&record), timeout_ms, result);
}
