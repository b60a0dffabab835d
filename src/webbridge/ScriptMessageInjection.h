#pragma once

#include <QString>

// The page side of the transport that ScriptMessageTransport.h decodes: two scripts injected at
// document creation into the main frame. The page's script, in the page's own JavaScript world,
// names the document and provides the page's call; the application's script, in a world of its
// own that no page script reaches, holds the web channel and carries the bodies over it. The two
// speak by events of an element in no document, which both worlds hold and no `document.open`
// clears: the page may send them too, but only as its own messages, which the application's
// script counts and bounds like any other.
namespace orvane::scriptmessage {

// The name of the receiving object on the page's web channel.
inline constexpr const char* kChannelObjectName = "external";

// The property of the main frame's window, in the page's world, that holds the name the document
// gave itself when it was made: a text no other document has, set before any script of the page
// runs and fixed for the document's life. Absent in a document the script did not run in (the
// engine's error pages).
inline constexpr const char* kDocumentProperty = "orvaneDocument";

// The object of the application's script, on the main frame's window of its own world, that the
// application calls: `document()` gives the document's name, a space and its address;
// `shown(name, trusted)` says whether the application hears the document of that name;
// `handled(name)` that it has handled the oldest batch of that document it had not handled.
inline constexpr const char* kBridgeObject = "orvaneBridge";

// Whether the text is a name the script gives a document: 32 lowercase hexadecimal digits.
bool isDocumentName(const QString& name);

// The page's script: the document's name and the "external" message handler.
QString pageScriptSource();
// The application's script: the web channel client, and the sender that forwards what the page
// posts once the application hears the document.
QString bridgeScriptSource();

}  // namespace orvane::scriptmessage
