#include "platform/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace orvane::platform {

bool isLoopbackHost(std::string_view host) {
    std::string text(host);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "localhost") {
        return true;
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    // inet_aton reads the same shortened, octal and hexadecimal forms that a connection to the
    // host would; it also stops at white space, so anything but those characters is no address.
    if (text.empty() || text.find_first_not_of("0123456789abcdefx.") != std::string::npos) {
        return false;
    }
    in_addr v4{};
    if (::inet_aton(text.c_str(), &v4) == 0) {
        return false;
    }
    return (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace orvane::platform
