#pragma once

#include <optional>
#include <string>

#include <QUrl>

// What a page's navigations may do. Pure functions: the web engine's page asks them.
namespace orvane::navigation {

struct Decision {
    bool allow = true;
    // The message text of a message URL, to hand to the service client's message handler.
    std::optional<std::string> message;
};

// A message URL: a scheme other than http and https, host "message", path "/send".
bool isMessageUrl(const QUrl& url);
// The first "message" query item that has a value, percent-decoded.
std::optional<std::string> messageOf(const QUrl& url);

// Message URLs are handled and refused; http, https, about, data and blob load; every other scheme
// is refused, so that nothing reaches the desktop's URL opener from a page. A navigation without
// address or scheme loads.
Decision decide(const QUrl& url);

// The addresses the application loads into a web view or hands to the default browser: http and
// https addresses with a host. Every other (javascript, file, data, the application's own scheme,
// relative references) is refused by whoever loads.
bool isWebAddress(const QUrl& url);
// What a web view shows when the application blanks it.
QUrl blankPage();

}  // namespace orvane::navigation
