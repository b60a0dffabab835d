/*
 * Turns the text of a machine id file into an upper-case UUID for this application, parses
 * os-release text into name, version and build fields, and reads the first openable file from a
 * list of paths. Both the id check and every os-release line are trimmed first. An os-release
 * value is also trimmed before it is unquoted, so blanks outside the quotes go and blanks inside
 * them stay. readFirstFile supplies the raw text that the other two functions take.
 */
#include "platform/SystemIdentity.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace orvane::platform {

namespace {

// Fixed for this application, so that its id of a machine differs from every other program's.
constexpr unsigned char kApplicationKey[16] = {0x5c, 0x2e, 0x91, 0x0d, 0x7a, 0x43, 0x4f, 0xb8,
                                               0xa6, 0x1e, 0x39, 0xc4, 0x82, 0x6d, 0xf0, 0x17};

// Returns a view into the caller's buffer, so it is valid only while that storage lives; for
// example " ab \n" gives "ab".
std::string_view trimmed(std::string_view text) {
    // The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values,
    // which would be undefined.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Single quotes are stripped with no escape handling. Inside double quotes a backslash is dropped
// and the character after it is kept, so "a\"b" in quotes becomes a"b. Text with unmatched quotes
// is returned unchanged.
std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string result;
        value = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash that is the last character inside the quotes has nothing after it, so it
            // is kept as it is.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            result += value[i];
        }
        return result;
    }
    return std::string(value);
}

}  // namespace

std::string hardwareIdFromMachineId(std::string_view machineIdText) {
    const auto text = trimmed(machineIdText);
    // Trimming first removes the file's trailing newline. Anything other than exactly 32 hex
    // digits yields the empty string.
    if (text.size() != 32) {
        return {};
    }
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return {};
        }
    }
    // As machine-id(5) asks: HMAC-SHA256 keyed by the machine id over an application key, the
    // first 16 bytes made into a version-4 UUID.
    const QByteArray machineId = QByteArray::fromHex(QByteArray(text.data(), text.size()));
    // Qt takes the message first and the key second, so the machine id is the key here.
    QByteArray digest = QMessageAuthenticationCode::hash(
        QByteArray(reinterpret_cast<const char*>(kApplicationKey), sizeof kApplicationKey),
        machineId, QCryptographicHash::Sha256);
    // Only the first 16 of the 32 digest bytes are kept, which is one UUID's worth.
    digest.truncate(16);
    // The top nibble of byte 6 becomes 4 (0xA7 becomes 0x47), and the top two bits of byte 8
    // become 10 (0xFF becomes 0xBF).
    digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
    // The 32 hex characters are split 8-4-4-4-12, giving 36 characters with the dashes.
    const std::string hex = digest.toHex().toUpper().toStdString();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

OsRelease parseOsRelease(std::string_view text) {
    OsRelease release;
    std::optional<std::string> name;
    // Lines are split on '\n' only; a '\r' left at the end of a line is removed by trimmed.
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const auto content = trimmed(line);
        // A line counts as a comment only when '#' is its first non-blank character.
        if (content.empty() || content.front() == '#') {
            continue;
        }
        const auto equals = content.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // The key is not trimmed on its right, so "NAME =x" does not match NAME and is ignored.
        const auto key = content.substr(0, equals);
        const auto value = unquoted(trimmed(content.substr(equals + 1)));
        if (key == "NAME") {
            // When a key repeats, the later line wins.
            name = value;
        } else if (key == "VERSION_ID") {
            release.versionId = value;
        } else if (key == "BUILD_ID") {
            release.buildId = value;
        }
    }
    // An empty NAME, such as NAME="", also falls back to "Linux".
    release.name = name && !name->empty() ? *name : "Linux";
    return release;
}

// Paths are tried in order. The first one that opens is returned whole, even when it is empty, and
// later paths are not tried.
std::optional<std::string> readFirstFile(std::initializer_list<std::filesystem::path> paths) {
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            return std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    return std::nullopt;
}

}  // namespace orvane::platform
