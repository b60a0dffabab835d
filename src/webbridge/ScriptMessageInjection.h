#pragma once

#include <QString>

// The page side of the transport that ScriptMessageTransport.h decodes: the script injected at
// document creation into the main frame, which provides the page's call and carries the bodies
// over the web channel.
namespace orvane::scriptmessage {

// The name of the receiving object on the page's web channel.
inline constexpr const char* kChannelObjectName = "external";

// The injected script: the web channel client and the "external" message handler.
QString injectedScriptSource();

}  // namespace orvane::scriptmessage
