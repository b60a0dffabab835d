/*
 * Checks the system-identity helpers. hardwareIdFromMachineId turns a 32-hex-digit machine id into
 * upper-case UUID-shaped text with version 4 and variant bits. That text ignores a trailing
 * newline and letter case, changes with a single digit, and does not reveal the id's own digits.
 * Any other input gives an empty string. parseOsRelease reads os-release text into name, version
 * and build, and readFirstFile returns the text of the first readable path in its list.
 */
#include <cctype>
#include <regex>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <fstream>

#include "platform/SystemIdentity.h"

namespace platform = orvane::platform;

namespace {

TEST(SystemIdentity, HardwareIdIsAStableKeyedHashNeverTheMachineId) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    const auto id = platform::hardwareIdFromMachineId(machineId);
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << id;
    EXPECT_EQ(id, platform::hardwareIdFromMachineId(machineId + "\n"));
    EXPECT_EQ(id, platform::hardwareIdFromMachineId("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_NE(id, platform::hardwareIdFromMachineId("0123456789abcdef0123456789abcdee"));
    std::string digits;
    for (const char c : id) {
        if (c != '-') {
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The result's first eight digits, lower-cased, must not occur in the machine id, so the id is
    // hashed rather than just reformatted.
    EXPECT_EQ(machineId.find(digits.substr(0, 8)), std::string::npos);
}

TEST(SystemIdentity, TextThatIsNoMachineIdGivesNoHardwareId) {
    // Covers empty text, a word, 31 and 33 digits, and a non-hex letter in place of the last
    // digit.
    for (const char* text :
         {"", "uninitialized", "0123456789abcdef0123456789abcde",
          "0123456789abcdef0123456789abcdefa", "0123456789abcdef0123456789abcdeg"}) {
        EXPECT_EQ(platform::hardwareIdFromMachineId(text), "") << text;
    }
}

TEST(SystemIdentity, OsReleaseTable) {
    struct Case {
        const char* name;
        const char* text;
        platform::OsRelease expected;
    };
    // Quotes are stripped, escapes inside double quotes are undone, comment and malformed lines
    // are skipped and spaces are trimmed; a missing or empty NAME gives Linux.
    const std::vector<Case> cases{
        {"Debian",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
         {"Debian GNU/Linux", "12", ""}},
        {"single quotes and a build",
         "NAME='Orvane OS'\nVERSION_ID=14.5\nBUILD_ID=23F79\n",
         {"Orvane OS", "14.5", "23F79"}},
        {"escapes inside double quotes",
         "NAME=\"A \\\"quoted\\\" \\\\ name\"\n",
         {"A \"quoted\" \\ name", "", ""}},
        {"comments, blanks and other lines",
         "# NAME=Commented\n\n  NAME=Spaced  \nnonsense\n",
         {"Spaced", "", ""}},
        {"no name", "ID=x\n", {"Linux", "", ""}},
        {"an empty name", "NAME=\"\"\n", {"Linux", "", ""}},
        {"empty text", "", {"Linux", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::parseOsRelease(c.text), c.expected) << c.name;
    }
}

TEST(SystemIdentity, ReadFirstFileTakesTheFirstReadableOne) {
    QTemporaryDir folder;
    const std::filesystem::path second = folder.filePath("second").toStdString();
    std::ofstream(second) << "NAME=x\n";
    // The missing path is passed over, not treated as an error; with nothing readable the answer
    // is nullopt.
    EXPECT_EQ(platform::readFirstFile({folder.filePath("missing").toStdString(), second}),
              "NAME=x\n");
    EXPECT_EQ(platform::readFirstFile({folder.filePath("missing").toStdString()}), std::nullopt);
}

}  // namespace
