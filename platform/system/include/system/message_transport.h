#pragma once
// Window messages between processes of the user. Each process that starts the transport listens
// on one Unix-domain socket, "<process id>.sock" in the runtime folder, and is installed as the
// window system's carrier for windows of other processes (a window handle names its process):
// posts, sends with a time limit, WM_COPYDATA with its bytes copied across, IsWindow, ShowWindow
// and SetForegroundWindow. Each call is one connection: a request, then one answer. Incoming
// requests are served on their own threads and handed to the window system, which runs them on
// the window's owner thread. Sockets left behind by processes that died are removed.

#include <string>

#include "base/windef.h"
#include "system/runtime_folder.h"

namespace sys {

// Starts listening and installs the transport; true when running (also when it already was).
bool Start_Message_Transport();
// Uninstalls the transport and removes this process's socket. Requests being served finish
// on their own threads.
void Stop_Message_Transport();

// Removes the sockets of processes that no longer run; returns how many were removed.
int Remove_Stale_Sockets();

}  // namespace sys
