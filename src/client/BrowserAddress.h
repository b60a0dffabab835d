#pragma once

#include <optional>
#include <string>
#include <string_view>

// Addresses that leave the application for the user's default browser.
namespace orvane::browseraddress {

// The address in the form the browser is given it, when it may go there: only http and https
// addresses with a host do. None for anything else (other schemes, relative text, non-URLs).
std::optional<std::string> permitted(std::string_view text);

// Opens a permitted address with the desktop's default browser, on the GUI thread (at once when
// called there); anything else is dropped. False when dropped.
bool open(std::string_view text);

}  // namespace orvane::browseraddress
