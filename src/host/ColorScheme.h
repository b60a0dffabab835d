#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

// Colour-scheme files from the library: Base64 text of four skipped bytes followed by the scheme's
// XML, plain or gzip/zlib-compressed. Reading one yields the script lines that set the twelve theme
// colours of a presentation.
namespace orvane {

// The theme colours in theme-index order (index = position + 1): element name, host name.
const std::array<std::pair<std::string_view, std::string_view>, 12>& themeColorNames();

struct RgbComponents {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbComponents&) const = default;
};

// "4472c4" or "#4472C4" → {68,114,196}; (0,0,0) for text that is not six characters; the scan
// stops at the first character that is not a hexadecimal digit ("12ZZ56" → {0,0,18}).
RgbComponents hexColorComponents(std::string_view text);
// "255,0,0"
std::string rgbListText(std::string_view text);
// "set RGB of theme color 5 of o_color_scheme to {68,114,196}"; no line when the scheme element
// has no colour of a form we read for this key.
std::optional<std::string> themeColorStatement(std::size_t position, std::string_view key,
                                               const pugi::xml_node& scheme);

// The most XML a scheme may hold, inflated or not, and the longest scheme file (its Base64 text,
// with line breaks and blanks).
inline constexpr std::size_t kMaximumSchemeXmlBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaximumSchemeFileBytes = 2 * kMaximumSchemeXmlBytes;

// Base64 (characters outside the alphabet ignored), four bytes skipped, gzip or zlib inflated when
// the rest starts with 1F 8B. No value when any step fails, or the text or the XML is longer than
// its limit.
std::optional<std::string> decodeColorSchemeXml(std::string_view base64Text);

// The theme-colour lines of a scheme file's text, in theme-index order; no value when the file
// does not decode or parse, or has no "a:clrScheme" root.
std::optional<std::vector<std::string>> colorSchemeStatements(std::string_view fileText);

}  // namespace orvane
