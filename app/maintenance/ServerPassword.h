#pragma once
// The password of a server account set that neither ~/.pgpass nor this session knows: asked for
// at start-up (or when an account set is chosen), kept in this process's memory only
// (vl::RememberServerPassword), never written anywhere.
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// Asks the user for the password of `uri`; nothing when the user cancels.
using ServerPasswordPrompt = std::function<std::optional<QString>(const QString &uri)>;
// Replaces the password dialog (tests script the answers); an empty prompt restores it.
void setServerPasswordPrompt(ServerPasswordPrompt prompt);

// After a connection to `uri` failed: when it is a server account set whose server wants a
// password that was not given (or refused the one given), asks for one and remembers it. True
// when the user gave a password, so the connection is worth trying again.
bool AskServerPasswordIfWanted(const QString &uri);

}  // namespace kv
