/*
 * Turns a colour-scheme file into script lines. decodeColorSchemeXml keeps only Base64 characters,
 * decodes them, drops four leading bytes and inflates the rest when it starts with the gzip magic
 * bytes, checking the size limits and UTF-8 on the way. colorSchemeStatements parses that XML with
 * pugixml, finds the top-level a:clrScheme element and asks themeColorStatement for one line per
 * entry of themeColorNames, whose order fixes each theme-colour number. hexColorComponents and
 * rgbListText turn colour text into numbers. A failed decode or parse yields no value, while a
 * colour in a form that is not read only drops its own line.
 */
#include "host/ColorScheme.h"

#include <zlib.h>

#include <cctype>

#include <QByteArray>
#include <QStringDecoder>
#include <pugixml.hpp>

namespace orvane {

namespace {

// Letters and digits as std::isalnum reports them, plus + / and =; padding passes wherever it
// stands, and the strict decoder judges where it sits.
bool isBase64Character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

// Inflates into a buffer grown 16 KiB per pass and stops once the output passes
// kMaximumSchemeXmlBytes; only a stream that reaches its end within the limit is returned, so a
// truncated or corrupt stream gives no value.
std::optional<std::string> inflateStream(std::string_view bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 32 + 15) != Z_OK) {  // accept a gzip or a zlib header
        return std::nullopt;
    }
    constexpr std::size_t kStep = 16 * 1024;
    std::string output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        // One byte past the limit is room enough to see that the XML is too long.
        if (output.size() > kMaximumSchemeXmlBytes) {
            break;
        }
        // Each pass appends a fresh step and points zlib at just that new tail; next_out is
        // recomputed after resize because resize may move the buffer.
        output.resize(output.size() + kStep);
        stream.next_out = reinterpret_cast<Bytef*>(output.data() + output.size() - kStep);
        stream.avail_out = static_cast<uInt>(kStep);
        // Z_OK keeps the loop going; Z_STREAM_END ends it with success, and any other status ends
        // it as a failure.
        status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // truncated input
        }
    }
    // Trims the unused tail of the last step, so the string holds exactly the total_out inflated
    // bytes.
    output.resize(stream.total_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || output.size() > kMaximumSchemeXmlBytes) {
        return std::nullopt;
    }
    return output;
}

// Runs Qt's UTF-8 decoder over the whole text and keeps only its error flag; the decoded string
// itself is thrown away.
bool isValidUtf8(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

}  // namespace

// Built once, on the first call, as a function-local static; a pair's position is its theme index
// minus one, so accent1 at position 4 is theme colour 5.
const std::array<std::pair<std::string_view, std::string_view>, 12>& themeColorNames() {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> names{{
        {"dk1", "first dark scheme color"},
        {"lt1", "first light scheme color"},
        {"dk2", "second dark scheme color"},
        {"lt2", "second light scheme color"},
        {"accent1", "first accent scheme color"},
        {"accent2", "second accent scheme color"},
        {"accent3", "third accent scheme color"},
        {"accent4", "fourth accent scheme color"},
        {"accent5", "fifth accent scheme color"},
        {"accent6", "sixth accent scheme color"},
        {"hlink", "hyperlink scheme color"},
        {"folHlink", "followed hyperlink scheme color"},
    }};
    return names;
}

// Whitespace at both ends and one leading # are removed before the length check, so " #4472C4 "
// still counts as six characters.
RgbComponents hexColorComponents(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return {};
    }
    // A hexadecimal scan: an optional 0x, then digits up to the first other character.
    std::string_view digits = text;
    // With a 0x prefix only four digits remain: "0x1234" scans to 0x1234 and gives {0,18,52}.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            break;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        // At most six digits are scanned, so value stays below 2^24 and fits in 32 bits.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // Splits the 24-bit value into its high, middle and low bytes; fewer scanned digits leave the
    // high bytes zero.
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}

// Text that hexColorComponents rejects comes out as "0,0,0".
std::string rgbListText(std::string_view text) {
    const auto rgb = hexColorComponents(text);
    return std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," +
           std::to_string(rgb.blue);
}

std::optional<std::string> themeColorStatement(std::size_t position, std::string_view key,
                                               const pugi::xml_node& scheme) {
    // The key gets the a: prefix (accent1 looks for a:accent1 directly under the scheme); a
    // missing element is a null node whose child and attribute lookups are null as well, which
    // ends in no line.
    const auto color = scheme.child(("a:" + std::string(key)).c_str());
    // The val of srgbClr wins; the lastClr of sysClr is read only when no srgbClr val exists.
    auto value = color.child("a:srgbClr").attribute("val");
    if (!value) {
        value = color.child("a:sysClr").attribute("lastClr");
    }
    if (!value) {
        return std::nullopt;  // another colour form: that theme colour stays as it is
    }
    // The attribute text goes through rgbListText without further checks, so an unreadable value
    // still yields a line, set to {0,0,0}.
    return "set RGB of theme color " + std::to_string(position + 1) + " of o_color_scheme to {" +
           rgbListText(value.value()) + "}";
}

std::optional<std::string> decodeColorSchemeXml(std::string_view base64Text) {
    // Oversized text is rejected before anything is copied, so the filtered buffer never exceeds
    // kMaximumSchemeFileBytes.
    if (base64Text.size() > kMaximumSchemeFileBytes) {
        return std::nullopt;
    }
    QByteArray alphabetOnly;
    alphabetOnly.reserve(static_cast<qsizetype>(base64Text.size()));
    for (const char c : base64Text) {
        if (isBase64Character(c)) {
            alphabetOnly.append(c);
        }
    }
    // The kept characters must form whole quads: 1000 pass, 1001 fail, and text with none kept
    // fails too.
    if (alphabetOnly.isEmpty() || alphabetOnly.size() % 4 != 0) {
        return std::nullopt;
    }
    // AbortOnBase64DecodingErrors makes input that Qt cannot decode cleanly fail, instead of being
    // decoded as far as it goes.
    const auto decoded =
        QByteArray::fromBase64Encoding(alphabetOnly, QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than four bytes cannot hold the skipped prefix; exactly four leaves an empty rest.
    if (!decoded || decoded.decoded.size() < 4) {
        return std::nullopt;
    }
    const std::string_view rest(decoded.decoded.constData() + 4,
                                static_cast<std::size_t>(decoded.decoded.size() - 4));
    std::optional<std::string> xml;
    // Only a rest starting with the gzip magic bytes 1F 8B goes to inflateStream; any other rest
    // is copied as plain XML when it fits kMaximumSchemeXmlBytes and otherwise gets no value.
    if (rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0x1F &&
        static_cast<unsigned char>(rest[1]) == 0x8B) {
        xml = inflateStream(rest);
    } else if (rest.size() <= kMaximumSchemeXmlBytes) {
        xml = std::string(rest);
    }
    // Both branches meet here: a failed inflate, an oversized plain rest or text that is not UTF-8
    // all give no value.
    if (!xml || !isValidUtf8(*xml)) {
        return std::nullopt;
    }
    return xml;
}

std::optional<std::vector<std::string>> colorSchemeStatements(std::string_view fileText) {
    const auto xml = decodeColorSchemeXml(fileText);
    if (!xml) {
        return std::nullopt;
    }
    pugi::xml_document document;
    // Parses with the UTF-8 encoding named, the same encoding decodeColorSchemeXml has just
    // checked.
    if (!document.load_buffer(xml->data(), xml->size(), pugi::parse_default, pugi::encoding_utf8)) {
        return std::nullopt;
    }
    // document.child looks only at top-level elements, so an a:clrScheme nested inside another
    // root is not found.
    const auto scheme = document.child("a:clrScheme");
    if (!scheme) {
        return std::nullopt;
    }
    std::vector<std::string> statements;
    const auto& names = themeColorNames();
    // A colour with no line leaves no placeholder, so every line keeps its own theme number while
    // the vector's indexes shift: if lt2 has no line, vector index 3 holds theme colour 5.
    for (std::size_t position = 0; position < names.size(); ++position) {
        if (auto line = themeColorStatement(position, names[position].first, scheme)) {
            statements.push_back(std::move(*line));
        }
    }
    return statements;
}

}  // namespace orvane
