// The installed presenter and the window system's notifications to it. A notification is made
// on the owner thread of the window concerned: at once when the calling thread owns it, else
// queued for that thread, which makes it the next time it looks at its queue.

#include "win/presenter.h"

#include <atomic>

#include "internal.h"
#include "system/clipboard.h"

namespace win::detail {
namespace {

std::atomic<Presenter*> g_presenter{nullptr};
std::mutex g_install_mutex;

// The clipboard lies below the window system: it exchanges its text through the presenter here.
class Presenter_Clipboard final : public sys::Clipboard_Exchange {
 public:
  void Text_Set(const std::string& text) override {
    if (Presenter* p = g_presenter.load()) p->Clipboard_Text_Set(text);
  }
  bool Text_Get(std::string* text) override {
    Presenter* p = g_presenter.load();
    return p && p->Clipboard_Text_Get(text);
  }
};
Presenter_Clipboard g_presenter_clipboard;

}  // namespace

void Tell_Presenter(const std::shared_ptr<Queue>& q, std::function<void(Presenter&)> call) {
  if (!g_presenter.load()) return;
  if (q == Current_Queue()) {
    if (Presenter* p = g_presenter.load()) call(*p);
    return;
  }
  std::lock_guard<std::mutex> lock(q->mutex);
  if (!q->alive) return;
  q->presenter_calls.push_back(std::move(call));
  Signal(*q);
}

void Run_Presenter_Calls(Queue& q) {
  std::vector<std::function<void(Presenter&)>> calls;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.presenter_calls.empty()) return;
    calls.swap(q.presenter_calls);
  }
  for (auto& call : calls) {
    if (Presenter* p = g_presenter.load()) call(*p);
  }
}

}  // namespace win::detail

namespace win {

bool Install_Presenter(Presenter* presenter) {
  std::lock_guard<std::mutex> lock(detail::g_install_mutex);
  if (presenter && detail::g_presenter.load()) return false;
  detail::g_presenter = presenter;
  detail::Select_Clock(!presenter || presenter->Uses_Real_Clock());
  sys::Set_Clipboard_Exchange(presenter ? &detail::g_presenter_clipboard : nullptr);
  return true;
}

Presenter* Installed_Presenter() {
  return detail::g_presenter.load();
}

}  // namespace win
