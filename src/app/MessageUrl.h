#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The message that a URL handed to the application from outside carries, read from the URL's
// text without resolving it: its host must be exactly "message" and its path exactly "/send"
// (letter case counts, whatever the scheme), and its first query item named exactly "message"
// must have a value, which is the answer, percent-decoded. None for every other URL.
std::optional<std::string> messageOfOpenedUrl(std::string_view text);

}  // namespace orvane
