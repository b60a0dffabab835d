/*
 * Turns raw integers into WindowStyle, accepting only 0 to 3, and builds configs that carry just a
 * window id.
 */
#include "bridge/WindowConfig.h"

#include "bridge/ConfigUrl.h"

namespace orvane {

std::optional<WindowStyle> windowStyleFromRawValue(long long raw) {
    // Values outside the enum's four values give nullopt rather than an invalid enum value.
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<WindowStyle>(raw);
}

WindowConfig WindowConfig::withId(std::string id) {
    WindowConfig config;
    config.id = std::move(id);
    return config;
}

}  // namespace orvane

namespace orvane::json {
std::optional<WindowStyle> Reader<WindowStyle>::read(const Json& value) {
    // A value that json::read<long long> rejects, or that is out of range, reads as absent.
    const auto raw = json::read<long long>(value);
    return raw ? windowStyleFromRawValue(*raw) : std::nullopt;
}
}  // namespace orvane::json
