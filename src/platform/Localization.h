#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The texts the user sees, by localisation key. A key without a text shows the key itself.
namespace orvane::platform {

std::string localized(std::string_view key);

// A format text with its arguments put in for "%@", "%d", "%ld" and "%1$@"-style markers, in order.
std::string localizedFormat(std::string_view key, std::initializer_list<std::string_view> arguments);

}  // namespace orvane::platform
