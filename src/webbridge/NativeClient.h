#pragma once

#include <functional>
#include <optional>
#include <string>

// What the bridge's "client" namespace needs of the service client's start-up.
namespace orvane {

// Gives the service session id in force, asking the service for a new one when none is stored
// (and storing it); none when no session could be had. Runs on the GUI thread and may block it
// while the service answers.
using SessionCreator = std::function<std::optional<std::string>()>;

// Installs how "getSession" and "resetSession" get a session; null restores the default, which
// asks no service and gives the id stored under the user default "sessionId", none when it is
// empty. GUI thread.
void setSessionCreator(SessionCreator creator);

}  // namespace orvane
