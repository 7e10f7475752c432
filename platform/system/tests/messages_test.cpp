#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "message_peer.h"
#include "system/message_transport.h"
#include "system/process.h"
#include "system/sync.h"
#include "test_folder.h"
#include "win/foreign.h"

namespace {

using Clock = std::chrono::steady_clock;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUILLEX_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    ASSERT_TRUE(sys::Start_Message_Transport());
    WNDCLASS window_class{};
    window_class.lpfnWndProc = DefWindowProc;
    window_class.lpszClassName = "QuillexSecondCopy";
    RegisterClass(&window_class);
    window_ = CreateWindowEx(0, "QuillexSecondCopy", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    sys::Stop_Message_Transport();
    unsetenv("QUILLEX_RUNTIME_DIR");
  }

  // Starts the peer as the first copy and reads its window handle from the shared section.
  HWND Start_Peer(PROCESS_INFORMATION* peer) {
    if (!sys::Create_Process({QUILLEX_MESSAGE_PEER, semaphore_name_, section_name_}, "", peer)) return nullptr;
    for (auto give_up = Clock::now() + std::chrono::seconds(20); Clock::now() < give_up;) {
      if (HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, section_name_.c_str())) {
        HWND window = *static_cast<HWND*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
        UnmapViewOfFile(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
        CloseHandle(section);
        if (window) return window;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  static DWORD Finish(PROCESS_INFORMATION* peer) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(peer->hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(peer->hProcess, &code);
    CloseHandle(peer->hThread);
    CloseHandle(peer->hProcess);
    return code;
  }

  TestFolder runtime_;
  HWND window_ = nullptr;
  DWORD_PTR result_of_refused_ = 0;
  std::string semaphore_name_ = "InstanceControl-" + std::to_string(getpid());
  std::string section_name_ = "Instance-" + std::to_string(getpid());
};

TEST_F(MessagesTest, SecondCopyFindsTheFirstAndHandsItsSearchOver) {
  PROCESS_INFORMATION first{};
  HWND first_window = Start_Peer(&first);
  ASSERT_NE(nullptr, first_window);
  EXPECT_EQ(first.dwProcessId, win::Process_Of_Window(first_window));

  // This process is the second copy: the semaphore exists, and the first copy's window is live.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, semaphore_name_.c_str());
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  EXPECT_TRUE(IsWindow(first_window));
  EXPECT_FALSE(ShowWindow(first_window, SW_SHOWNORMAL));  // it was hidden
  EXPECT_TRUE(SetForegroundWindow(first_window));
  EXPECT_EQ(3, SendMessage(first_window, kState, 0, 0));

  for (std::string search : {std::string("word to find"), std::string(1 << 20, '\xe9')}) {
    COPYDATASTRUCT record{1, static_cast<DWORD>(search.size() + 1), search.data()};
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeout(first_window, WM_COPYDATA, reinterpret_cast<WPARAM>(window_),
                                   reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 10000, &result));
    EXPECT_EQ(Checksum(1, search.c_str(), static_cast<DWORD>(search.size() + 1)), static_cast<LRESULT>(result));
  }

  // A post arrives in the owner thread's queue.
  EXPECT_TRUE(PostMessage(first_window, kStore, 77, 0));
  LRESULT recalled = 0;
  for (auto give_up = Clock::now() + std::chrono::seconds(10); recalled != 77 && Clock::now() < give_up;) {
    recalled = SendMessage(first_window, kRecall, 0, 0);
  }
  EXPECT_EQ(77, recalled);

  // Text crosses as text; a message with a pointer to anything else is refused.
  EXPECT_TRUE(SetWindowText(first_window, "Renamed by the second copy"));
  char title[64] = {};
  EXPECT_EQ(26, SendMessage(first_window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)));
  EXPECT_STREQ("Renamed by the second copy", title);
  char small[8];
  EXPECT_EQ(7, SendMessage(first_window, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)));
  EXPECT_STREQ("Renamed", small);
  RECT rect{};
  EXPECT_FALSE(SendMessageTimeout(first_window, 0x1000 + 14 /* a list-view item's rectangle */, 0,
                                  reinterpret_cast<LPARAM>(&rect), SMTO_NORMAL, 2000, &result_of_refused_));

  // More requests at once than threads serve them: the rest wait their turn and all are answered.
  std::vector<std::thread> senders;
  std::atomic<int> answered{0};
  for (int i = 0; i < 20; ++i) {
    senders.emplace_back([&] {
      DWORD_PTR r = 0;
      if (SendMessageTimeout(first_window, kStall, 0, 50, SMTO_NORMAL, 15000, &r) && r == 1) ++answered;
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(20, answered.load());

  // A peer that does not answer costs the sender only its time limit.
  auto start = Clock::now();
  DWORD_PTR result = 0;
  EXPECT_FALSE(SendMessageTimeout(first_window, kStall, 0, 3000, SMTO_NORMAL, 200, &result));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));

  // Closing the first copy's window ends it; its handle is no window any more.
  EXPECT_TRUE(PostMessage(first_window, WM_CLOSE, 0, 0));
  EXPECT_EQ(0u, Finish(&first));
  EXPECT_FALSE(IsWindow(first_window));
  EXPECT_FALSE(PostMessage(first_window, kStore, 1, 0));
  CloseHandle(semaphore);
}

TEST_F(MessagesTest, OnlyOneCopyRunsAndADeadCopysSocketIsRemoved) {
  PROCESS_INFORMATION first{};
  HWND first_window = Start_Peer(&first);
  ASSERT_NE(nullptr, first_window);
  PROCESS_INFORMATION second{};
  ASSERT_TRUE(sys::Create_Process({QUILLEX_MESSAGE_PEER, semaphore_name_, section_name_}, "", &second));
  EXPECT_EQ(3u, Finish(&second));  // it found the semaphore and left

  std::string socket = runtime_.Path() + "/" + std::to_string(first.dwProcessId) + ".sock";
  EXPECT_TRUE(std::filesystem::exists(socket));
  TerminateProcess(first.hProcess, 9);
  EXPECT_EQ(9u, Finish(&first));
  EXPECT_TRUE(std::filesystem::exists(socket));  // a killed process leaves it behind
  EXPECT_FALSE(IsWindow(first_window));
  EXPECT_FALSE(std::filesystem::exists(socket));
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, semaphore_name_.c_str());
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());  // the dead copy no longer counts
  CloseHandle(semaphore);                    // and, as the last holder, this removes the name

  std::ofstream(runtime_.Path() + "/4194000.sock") << "";  // no such process
  std::ofstream(runtime_.Path() + "/notes.txt") << "";
  EXPECT_EQ(1, sys::Remove_Stale_Sockets());
  EXPECT_TRUE(std::filesystem::exists(runtime_.Path() + "/notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(runtime_.Path() + "/" + std::to_string(getpid()) + ".sock"));
}

TEST(RuntimeFolderTest, IsPrivateToTheUser) {
  TestFolder parent;
  std::string folder = parent.Path() + "/runtime";
  setenv("QUILLEX_RUNTIME_DIR", folder.c_str(), 1);
  EXPECT_EQ(folder, sys::Runtime_Folder());
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(folder, sys::Runtime_Folder());
  struct stat info;
  stat(folder.c_str(), &info);
  EXPECT_EQ(0700u, info.st_mode & 0777);
  unsetenv("QUILLEX_RUNTIME_DIR");
}

}  // namespace
