/*
 * Derives request header values from the process environment and host state: a language tag from
 * the locale variables, a platform name from the application context's host selection, and the
 * build's version string. acceptLanguage parses the locale name into a lower-case language and a
 * title-case script. It then maps them through a fixed table or a Chinese script rule, falls back
 * to language[-Script], and defaults to "en".
 */
#include "client/RequestHeaders.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "client/ApplicationContext.h"

#ifndef ORVANE_APP_VERSION
#define ORVANE_APP_VERSION ""
#endif

namespace orvane {

namespace {

// A listed language gets its fixed region tag whatever region the locale names, e.g. fr_CA.UTF-8
// still gives fr-FR.
constexpr std::pair<std::string_view, std::string_view> kLanguageTags[] = {
    {"en", "en-US"}, {"fr", "fr-FR"}, {"es", "es-ES"}, {"de", "de-DE"}, {"it", "it-IT"},
    {"ja", "ja-JP"}, {"ko", "ko-KR"}, {"pt", "pt-PT"}, {"ru", "ru-RU"},
};

bool isLetters(std::string_view text) {
    for (const char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // Empty text counts as not letters, so an empty subtag never passes as a language or script.
    return !text.empty();
}

}  // namespace

std::string currentLocaleName() {
    // Checked in that precedence order; a variable that is set but empty is skipped as if unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return {};  // the POSIX locale, which names no language
}

LocaleSubtags localeSubtags(std::string_view localeName) {
    // "language[_script][_region][.encoding][@modifier]", with "-" or "_" between the subtags.
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    std::vector<std::string> subtags;
    std::string current;
    for (const char c : localeName) {
        if (c == '_' || c == '-') {
            subtags.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    subtags.push_back(std::move(current));

    std::string language = subtags.front();
    for (auto& c : language) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (language.size() < 2 || language.size() > 3 || !isLetters(language)) {
        return {};  // "C", "POSIX" and an empty name have no language
    }
    std::string script;
    // Only a four-letter second subtag is a script; a region such as "TW" there leaves the script
    // empty.
    if (subtags.size() > 1 && subtags[1].size() == 4 && isLetters(subtags[1])) {
        for (std::size_t i = 0; i < 4; ++i) {
            const auto c = static_cast<unsigned char>(subtags[1][i]);
            script += static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
        }
    }
    return {std::move(language), std::move(script)};
}

std::string acceptLanguage() {
    return acceptLanguage(currentLocaleName());
}

std::string acceptLanguage(std::string_view localeName) {
    const auto [language, script] = localeSubtags(localeName);
    if (language.empty()) {
        return "en";
    }
    if (language == "zh") {
        // Chinese without the Hant script, including zh_TW with no script subtag, gives zh-Hans.
        return script == "Hant" ? "zh-Hant" : "zh-Hans";
    }
    for (const auto& [code, tag] : kLanguageTags) {
        if (language == code) {
            return std::string(tag);
        }
    }
    // An unlisted language keeps no region, e.g. nl_NL gives "nl" and uz_Cyrl_UZ gives "uz-Cyrl".
    return script.empty() ? language : language + "-" + script;
}

std::string platformName() {
    const auto context = applicationContext();
    if (!context) {
        return "macOS/Unknown";
    }
    const auto selection = context->hostSelection();
    // Later checks override earlier ones: pptSelected wins over keynoteSelected, and noneSelected
    // wins over both.
    std::string name = selection.keynoteSelected ? "macOS/Keynote" : "macOS/Unknown";
    if (selection.pptSelected) {
        name = "macOS/PowerPoint" + context->powerPointVersionYear();
    }
    if (selection.noneSelected) {
        name = "macOS/Unknown";
    }
    return name;
}

const std::string& applicationVersion() {
    static const std::string version = ORVANE_APP_VERSION;
    return version;
}

}  // namespace orvane
