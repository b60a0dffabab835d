#pragma once

#include <QString>

// The page side of the transport that ScriptMessageTransport.h decodes: the script injected at
// document creation into the main frame, which provides the page's call and carries the bodies
// over the web channel.
namespace orvane::scriptmessage {

// The name of the receiving object on the page's web channel.
inline constexpr const char* kChannelObjectName = "external";

// The property of the main frame's window that holds the name the document gave itself when it
// was made: a text no other document has, set before any script of the page runs and fixed for the
// document's life. Absent in a document the script did not run in (the engine's error pages).
inline constexpr const char* kDocumentProperty = "orvaneDocument";

// Whether the text is a name the script gives a document: 32 lowercase hexadecimal digits.
bool isDocumentName(const QString& name);

// The injected script: the web channel client and the "external" message handler.
QString injectedScriptSource();

}  // namespace orvane::scriptmessage
