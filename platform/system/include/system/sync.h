#pragma once
// Kernel objects that synchronise threads and processes: mutexes, semaphores, shared memory
// sections, and the waits and handles common to them. A named object is one object for every
// process of the user that opens the same name: it lives in POSIX shared memory, and it exists
// while a live process holds a handle to it (a name left behind by processes that died counts
// as new for the next creator, which sets it up afresh). Mutexes are robust process-shared
// mutexes: when the owner dies holding one, the next wait obtains it and reports
// WAIT_ABANDONED. Mutexes can be obtained again by the thread that owns them and are released
// as often as obtained. Critical sections are recursive locks within one process.

#include <cstddef>

#include "base/wait.h"
#include "base/windef.h"

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Waits for a mutex, a semaphore or a process: WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose
// owner died holding it, now owned by the caller), WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL CloseHandle(HANDLE object);

// With a name that exists, opens it and GetLastError gives ERROR_ALREADY_EXISTS (the initial
// owner flag is then ignored); a new object leaves ERROR_SUCCESS. A name in use by an object of
// another kind gives null and ERROR_INVALID_HANDLE.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initial_count, LONG maximum_count, LPCSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count);

// Sections of shared memory (file must be INVALID_HANDLE_VALUE); a new section is zeroed.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
// A view keeps its section alive after the section's handle is closed. Offsets must be 0.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes);
BOOL UnmapViewOfFile(LPCVOID view);

struct CRITICAL_SECTION {
  void* lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
