#pragma once
// The user's runtime folder: where processes of the user meet (message sockets, the lock files
// of named kernel objects).

#include <string>

namespace sys {

// $QUILLEX_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/quillex, else /tmp/quillex-<uid>;
// created with mode 0700 and refused when another user owns it or others may enter it.
// Empty when no such folder can be had.
std::string Runtime_Folder();

}  // namespace sys
