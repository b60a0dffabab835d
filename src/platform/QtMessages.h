#pragma once

// Qt's own messages on the terminal. A normal run shows the application's own lines and nothing
// of Qt's chatter: Qt's debug and info categories are switched off (the web engine's start-up dump
// among them) and Qt's warnings, and the console messages of pages, are dropped. Qt's critical
// and fatal messages still show. The environment variable ORVANE_DEBUG, set to anything but empty
// or "0", leaves Qt's messages as Qt has them; QT_LOGGING_RULES still overrides the categories.
namespace orvane::platform {

inline constexpr const char* kDebugVariable = "ORVANE_DEBUG";

// Whether ORVANE_DEBUG asks for Qt's messages.
bool qtDebugRequested();

// Installs the filter in front of the message handler in place now (`debug` false), or leaves
// everything as it is (`debug` true). Call first thing in main, before the Qt application is made.
void quietQtMessages(bool debug = qtDebugRequested());

}  // namespace orvane::platform
