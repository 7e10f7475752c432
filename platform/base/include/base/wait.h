#pragma once
// Results of the waits: the kernel objects' (system/sync.h) and the message queue's
// (MsgWaitForMultipleObjects in win/winuser.h).

#include "base/windef.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
