#pragma once

#include <string>
#include <string_view>

// The values of the request headers that describe the application to the content service.
namespace orvane {

// The name of the current locale: the user's LC_ALL, LC_MESSAGES or LANG, the first one set;
// empty for the POSIX locale.
std::string currentLocaleName();

// The language code and the script code that a locale name spells out ("zh_Hant_TW.UTF-8" gives
// "zh" and "Hant", "zh_TW" gives "zh" and no script): the language in lower case, the script in
// title case, each empty when the name has none. No script is inferred from the region.
struct LocaleSubtags {
    std::string language;
    std::string script;
};
LocaleSubtags localeSubtags(std::string_view localeName);

// The language tag of the current locale.
std::string acceptLanguage();
// The language tag of a locale name ("fr_FR.UTF-8", "zh-Hant-TW", "sr_Cyrl_RS"): Chinese by its
// script, the table's languages by their tag whatever the region, others as language and script.
std::string acceptLanguage(std::string_view localeName);

// The platform and the chosen host: "macOS/Keynote", "macOS/PowerPoint" and the installed
// PowerPoint's release year, or "macOS/Unknown" (no host, or no application around the client).
// May run a host script.
std::string platformName();

// The application's short version.
const std::string& applicationVersion();

}  // namespace orvane
