/*
 * Gives each theme kind its localisation key through displayKey under the name
 * "ApplicationThemeKind".
 */
#include "app/ApplicationThemeKind.h"

namespace orvane {

std::string localizedKey(ApplicationThemeKind kind) {
    return displayKey("ApplicationThemeKind", kind);
}

}  // namespace orvane
