#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/EnumText.h"

namespace orvane {

// The host application the user works with.
enum class ApplicationKind { none, powerPoint, keynote };

template <>
struct EnumText<ApplicationKind> {
    static constexpr std::array cases{std::pair{ApplicationKind::none, "none"},
                                      std::pair{ApplicationKind::powerPoint, "powerPoint"},
                                      std::pair{ApplicationKind::keynote, "keynote"}};
};

// "ApplicationKind.PowerPoint" and its localised text.
std::string displayNameKey(ApplicationKind kind);
std::string localizedName(ApplicationKind kind);

// The application name that scripts address and that the installed application's bundle carries
// ("Microsoft PowerPoint", "Keynote"; "None" for no host).
std::string_view hostApplicationName(ApplicationKind kind);

// The process-wide current host. powerPoint until the root view model sets the stored choice;
// written on the GUI thread only, read anywhere at the moment of use (never cached).
ApplicationKind currentApplicationKind();
void setCurrentApplicationKind(ApplicationKind kind);

}  // namespace orvane
