/*
 * Tests the Win32-style synchronisation objects across threads and processes. Named mutexes,
 * semaphores and file-mapping sections are shared between this process and children started
 * through ChildProcess, whose Signal and Wait_For_Signal let parent and child step in a fixed
 * order. Names carry the process id so that parallel runs do not collide. The checks cover mutual
 * exclusion, recursive ownership, timeouts, a killed owner's abandoned mutex,
 * ERROR_ALREADY_EXISTS, names freed when their last holder goes, semaphore limits, one kind of
 * object per name, critical sections, and sys::NamedSegment set-up when the creator dies or stops.
 */
#include "system/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "named_segment.h"

namespace {

// Names unique to this run, so that runs side by side do not meet.
std::string Unique_Name(const char* base) {
  // The name is built in the parent before any fork, and the children capture the string, so all
  // processes use the same name.
  return std::string(base) + "-" + std::to_string(getpid());
}

// Lives in a shared section. inside counts holders currently in the guarded region, overlaps
// counts entries that found someone already there, and total counts completed increments.
struct Counter {
  int inside;
  int total;
  int overlaps;
};

TEST(NamedMutexTest, ProcessesTakeTurnsInside) {
  std::string mutex_name = Unique_Name("TurnMutex");
  std::string section_name = Unique_Name("TurnSection");
  // An unnamed-file mapping with a name, sized to one Counter. A new section is zeroed, so all
  // three counters start at 0.
  HANDLE section =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Counter), section_name.c_str());
  ASSERT_NE(nullptr, section);
  auto* counter = static_cast<Counter*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(nullptr, counter);
  constexpr int kRounds = 200;
  // Each round reads total, yields, then writes total + 1. This split update loses increments
  // whenever the two processes are inside at the same time. A failed wait returns 1.
  auto take_turns = [&]() {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutex_name.c_str());
    for (int i = 0; i < kRounds; ++i) {
      if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 1;
      if (counter->inside++ != 0) counter->overlaps++;
      int total = counter->total;
      std::this_thread::yield();
      counter->total = total + 1;
      counter->inside--;
      ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return 0;
  };
  // The child runs the same loop alongside the parent, and each side opens the mutex by name
  // itself.
  ChildProcess child([&](ChildProcess&) { return take_turns(); });
  EXPECT_EQ(0, take_turns());
  EXPECT_EQ(0, child.Exit_Code());
  // 2 * 200 = 400 is reached only if no increment was lost.
  EXPECT_EQ(2 * kRounds, counter->total);
  EXPECT_EQ(0, counter->overlaps);
  UnmapViewOfFile(counter);
  CloseHandle(section);
}

TEST(NamedMutexTest, WaiterTimesOutAtItsLimitWhileTheOwnerHoldsIt) {
  std::string name = Unique_Name("HeldMutex");
  // TRUE makes the creator the owner. A new name leaves GetLastError at ERROR_SUCCESS.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(nullptr, mutex);
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  // Ownership is now held twice, so the two releases at the end succeed and a third fails with
  // ERROR_NOT_OWNER.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));  // the owner may take it again
  ChildProcess child([&](ChildProcess&) {
    HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!other) return 10;
    auto start = std::chrono::steady_clock::now();
    // The 300 ms wait must time out, and not before 300 ms have passed. A release by a non-owner
    // must fail with ERROR_NOT_OWNER. The distinct codes 10 to 13 show which check failed.
    if (WaitForSingleObject(other, 300) != WAIT_TIMEOUT) return 11;
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) return 12;
    if (ReleaseMutex(other) || GetLastError() != ERROR_NOT_OWNER) return 13;
    return 0;
  });
  EXPECT_EQ(0, child.Exit_Code());
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
  CloseHandle(mutex);
}

TEST(NamedMutexTest, KilledOwnersMutexIsTakenAsAbandoned) {
  std::string name = Unique_Name("AbandonedMutex");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  // The child must find the name already existing, take ownership, signal, and then stay paused
  // while holding the mutex until it is killed.
  ChildProcess child([&](ChildProcess& self) {
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    if (GetLastError() != ERROR_ALREADY_EXISTS || WaitForSingleObject(mine, INFINITE) != WAIT_OBJECT_0) return 1;
    self.Signal();
    pause();
    return 0;
  });
  ASSERT_TRUE(child.Wait_For_Signal());
  // While the child holds the mutex, the parent's 50 ms wait times out.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex, 50));
  child.Kill();
  EXPECT_EQ(-1, child.Exit_Code());
  // The dead owner's mutex passes to the parent with WAIT_ABANDONED. This grants ownership, as the
  // release that follows shows.
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex, 2000));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));  // usable again after the abandonment
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST(NamedSemaphoreTest, SecondCopyFindsItAndReadsTheFirstCopysSection) {
  std::string semaphore_name = Unique_Name("InstanceControl");
  std::string section_name = Unique_Name("Instance");
  // Initial count 0, maximum 1. The first creator sees ERROR_SUCCESS; the second copy's create
  // must report ERROR_ALREADY_EXISTS.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, semaphore_name.c_str());
  ASSERT_NE(nullptr, semaphore);
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  HANDLE section =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HWND), section_name.c_str());
  // The parent writes a handle value into the section; the child maps the section read-only and
  // must see that same value.
  auto* instance = static_cast<HWND*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(nullptr, *instance);  // a new section is zeroed
  *instance = reinterpret_cast<HWND>(0x12345678);

  ChildProcess second([&](ChildProcess&) {
    HANDLE mine = CreateSemaphoreA(nullptr, 0, 1, semaphore_name.c_str());
    if (!mine || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    HANDLE shared =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HWND), section_name.c_str());
    if (GetLastError() != ERROR_ALREADY_EXISTS) return 2;
    auto* seen = static_cast<HWND*>(MapViewOfFile(shared, FILE_MAP_READ, 0, 0, 0));
    return seen && *seen == reinterpret_cast<HWND>(0x12345678) ? 0 : 3;
  });
  EXPECT_EQ(0, second.Exit_Code());
  UnmapViewOfFile(instance);
  CloseHandle(section);
  CloseHandle(semaphore);

  // Once no process holds it, the name is free again.
  semaphore = CreateSemaphoreA(nullptr, 0, 1, semaphore_name.c_str());
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  CloseHandle(semaphore);
}

TEST(NamedSemaphoreTest, NameOfACopyThatDiedIsFreeAgain) {
  std::string name = Unique_Name("CrashedInstance");
  // The child creates the name, signals, and pauses without ever closing it.
  ChildProcess crashed([&](ChildProcess& self) {
    CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    self.Signal();
    pause();
    return 0;
  });
  ASSERT_TRUE(crashed.Wait_For_Signal());
  // While the child lives, this create only opens the existing object.
  HANDLE while_alive = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  CloseHandle(while_alive);
  crashed.Kill();
  crashed.Exit_Code();
  // Once the child is killed and reaped, its handle no longer keeps the name, so this create is
  // new.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  // Opening a name that was never created fails with null and ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(nullptr, OpenSemaphoreA(SYNCHRONIZE, FALSE, (name + "-never").c_str()));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  CloseHandle(semaphore);
}

TEST(NamedSemaphoreTest, CountsUpToItsMaximum) {
  // An unnamed semaphore with count 1 and maximum 2.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  ASSERT_NE(nullptr, semaphore);
  LONG previous = -1;
  // previous reports 1 and the count becomes 2, the maximum. The next release would exceed it, so
  // it fails with ERROR_TOO_MANY_POSTS. Two immediate waits then succeed and the third times out.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(1, previous);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_EQ(ERROR_TOO_MANY_POSTS, GetLastError());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 20));
  EXPECT_TRUE(CloseHandle(semaphore));
  // Closing the same handle twice fails, and waiting on the closed handle gives WAIT_FAILED.
  EXPECT_FALSE(CloseHandle(semaphore));
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(semaphore, 0));
}

TEST(NamedObjectTest, ANameBelongsToOneKindOfObject) {
  std::string name = Unique_Name("OneKind");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  // The name belongs to a mutex, so a semaphore create fails with ERROR_INVALID_HANDLE, and a
  // semaphore release on the mutex handle fails.
  EXPECT_EQ(nullptr, CreateSemaphoreA(nullptr, 0, 1, name.c_str()));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_FALSE(ReleaseSemaphore(mutex, 1, nullptr));
  CloseHandle(mutex);
}

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  // The same thread enters twice. Another thread cannot enter until both leaves are done. The
  // second helper thread leaves what it entered, so the delete runs on a free section.
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  bool other_entered = true;
  std::thread([&] { other_entered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(other_entered);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    other_entered = TryEnterCriticalSection(&section);
    if (other_entered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(other_entered);
  DeleteCriticalSection(&section);
}

}  // namespace

namespace {

// A named section opened by this process, with its set-up step given by the test.
std::unique_ptr<sys::NamedSegment> Open_Section(const std::string& name, bool* existed,
                                                const std::function<void(void*)>& set_up) {
  // set_up runs on the 64 bytes only when this call creates the name; existed reports whether the
  // name was already set up, as the two tests below check.
  return sys::NamedSegment::Open(sys::SegmentKind::kSection, name.c_str(), 64, true, set_up, existed);
}

// A creator that dies while setting a name up is known dead at once: the next process sets the
// name up afresh without waiting for any timeout.
TEST(NamedObjectSetUpTest, ACreatorKilledDuringSetUpIsReplacedAtOnce) {
  const std::string name = Unique_Name("KilledCreator");
  // The creator's set-up signals and then pauses forever, so killing it leaves the name only half
  // set up.
  ChildProcess creator([&](ChildProcess& self) {
    bool existed = false;
    Open_Section(name, &existed, [&](void*) {
      self.Signal();
      pause();
    });
    return 0;
  });
  ASSERT_TRUE(creator.Wait_For_Signal());
  creator.Kill();
  EXPECT_EQ(-1, creator.Exit_Code());
  // Timing starts after the kill; reopening must take less than 1 second.
  const auto start = std::chrono::steady_clock::now();
  bool existed = true;
  // The half-set-up name is discarded, so existed is false and this call's own set-up writes
  // "fresh" with its zero (6 bytes).
  auto segment = Open_Section(name, &existed, [](void* data) { std::memcpy(data, "fresh", 6); });
  ASSERT_NE(nullptr, segment);
  EXPECT_FALSE(existed);
  EXPECT_STREQ("fresh", static_cast<const char*>(segment->Data()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no set-up timeout was waited";
}

// A creator that is only stopped while setting a name up is waited for, however long: the
// object it finishes is the one every later opener shares.
TEST(NamedObjectSetUpTest, AStoppedCreatorIsWaitedForAndItsObjectShared) {
  const std::string name = Unique_Name("StoppedCreator");
  // The set-up signals, then waits for the parent before writing "creator". After Open returns,
  // the creator signals again.
  ChildProcess creator([&](ChildProcess& self) {
    bool existed = false;
    auto segment = Open_Section(name, &existed, [&](void* data) {
      self.Signal();
      self.Wait_For_Signal();
      std::memcpy(data, "creator", 8);
    });
    self.Signal();
    pause();
    return 0;
  });
  ASSERT_TRUE(creator.Wait_For_Signal());
  // SIGSTOP freezes the creator inside its set-up while it stays alive.
  ASSERT_EQ(0, kill(creator.Pid(), SIGSTOP));
  std::atomic<bool> opened{false};
  bool existed = false;
  std::unique_ptr<sys::NamedSegment> segment;
  // The opener runs on its own thread because Open blocks while the creator is stopped.
  std::thread opener([&] {
    segment = Open_Section(name, &existed, [](void* data) { std::memcpy(data, "usurper", 8); });
    opened = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // longer than any set-up timeout was
  EXPECT_FALSE(opened) << "a live creator's set-up was not waited for";
  // SIGCONT and the signal let the creator finish its set-up. The opener then returns with existed
  // true and the creator's data, so its own "usurper" set-up never ran.
  ASSERT_EQ(0, kill(creator.Pid(), SIGCONT));
  creator.Signal();
  opener.join();
  ASSERT_NE(nullptr, segment);
  EXPECT_TRUE(existed);
  EXPECT_STREQ("creator", static_cast<const char*>(segment->Data()));
  // The creator's second signal shows that its own Open returned.
  EXPECT_TRUE(creator.Wait_For_Signal());
}

}  // namespace
