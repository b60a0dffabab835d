#pragma once

#include <string_view>

namespace orvane::platform {

// Whether a URL's host names this machine: "localhost" (any case), an IPv4 address in
// 127.0.0.0/8 in any form the resolver reads as one ("127.0.0.1", "127.1", "0x7f.1"), "::1", or
// an IPv4-mapped IPv6 address of 127.0.0.0/8 ("::ffff:127.0.0.1"); IPv6 addresses with or
// without brackets. Names that merely begin or end with "localhost" are not this machine.
bool isLoopbackHost(std::string_view host);

}  // namespace orvane::platform
