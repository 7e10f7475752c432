#pragma once
// Faultra: reports a failure of the knowledge-base service to the user.

#include <functional>
#include <string>

#include "vaultry/vaultry.h"

namespace faultra {

// Shows the caller's message and what the exception tells in a message box, then disposes of
// the exception (null is allowed).
void Handle_DAO_Error(const char* message, vaultry::DBException* exception);
void Handle_DAO_Error(const char* message, vaultry::MemoryException* exception);

// The text and caption shown for a failure.
std::string Make_Error_Text(const char* message, const vaultry::VaultryException* exception);
constexpr const char* kErrorCaption = "Quillex Knowledge Base";

// Where the box goes. Until message boxes exist the default writes "caption: text" to
// standard error; tests and the window system put their own in place. Returns the previous one.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
MessageBoxSink Set_Message_Box_Sink(MessageBoxSink sink);

}  // namespace faultra
