/*
 * Maps each host kind to its localization key, its localized text and the name scripts address,
 * and holds the process-wide current host in an atomic.
 */
#include "host/ApplicationKind.h"

#include <atomic>

#include "platform/Localization.h"

namespace orvane {

namespace {
std::atomic<ApplicationKind> current{ApplicationKind::powerPoint};
}

std::string displayNameKey(ApplicationKind kind) {
    return displayKey("ApplicationKind", kind);
}

std::string localizedName(ApplicationKind kind) {
    return platform::localized(displayNameKey(kind));
}

// none, and any value that matches no enumerator, falls out of the switch to "None".
std::string_view hostApplicationName(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::powerPoint:
            return "Microsoft PowerPoint";
        case ApplicationKind::keynote:
            return "Keynote";
        case ApplicationKind::none:
            break;
    }
    return "None";
}

ApplicationKind currentApplicationKind() {
    // Relaxed order: only the kind itself is exchanged, and no other memory is ordered by this
    // load or the store below.
    return current.load(std::memory_order_relaxed);
}

void setCurrentApplicationKind(ApplicationKind kind) {
    current.store(kind, std::memory_order_relaxed);
}

}  // namespace orvane
