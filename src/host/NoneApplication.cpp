#include "host/NoneApplication.h"

#include "platform/Services.h"

namespace orvane {

NoneApplication::NoneApplication() : AppleScriptBase(ApplicationKind::none, "None") {}

const NoneApplication& NoneApplication::shared() {
    static const NoneApplication instance;
    return instance;
}

std::string NoneApplication::getName() const {
    return name();
}

std::string NoneApplication::getVersion() const {
    return {};
}

std::string NoneApplication::getType() const {
    return "PowerPoint";
}

void NoneApplication::autoLayout(QWindow* window, double top, bool useDefaultTop) const {
    // With no host window to tile, only the application's own window is placed, keeping its key
    // level.
    platform::dialogs().placeWindowKeepingKeyLevel(window, top, useDefaultTop);
}

QRectF NoneApplication::getWindowRect() const {
    return {};
}

void NoneApplication::setWindowRect(double, double, double, double) const {}

bool NoneApplication::hasOpenPresentation() const {
    return false;
}

bool NoneApplication::openAsNewPresentation(const std::string&) const {
    return false;
}

}  // namespace orvane
