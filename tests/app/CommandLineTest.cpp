/*
 * Tests feed fixed argument lists to readCommandLine, printEnding and the environment reader of a
 * parsed command, then compare the results. A table-driven test covers help, version, unknown
 * options, the double dash that ends options, Qt's options and their values, and the web engine's
 * marker. Another writes endings to /dev/null and /dev/full to check exit statuses. Another checks
 * that -platform, -display and -platformpluginpath take the place of environment variables. The
 * last ties the usage text to the README's environment-variable section.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace orvane {
namespace {

// Each case gives the arguments and what the parsed command must hold; a set exit means parsing
// stopped early, with a status, standard-output text and error text.
TEST(CommandLine, WhatTheArgumentsAskFor) {
    // Every error message in the table ends with this hint line, and every such exit has status 2.
    const std::string unknown = "; orvane --help lists what it takes\n";
    // The expected version text is built by literal concatenation with the build-defined version
    // macro.
    const std::string version = "orvane " ORVANE_PROJECT_VERSION "\n";
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<CommandLine::Exit> exit;
        QStringList urls = {};
        std::optional<std::string> platform = std::nullopt;
        std::optional<std::string> display = std::nullopt;
        // None: all of them.
        std::optional<qsizetype> argumentsForQt = std::nullopt;
        // The arguments after the --webEngineArgs marker, in order, with the marker itself left
        // out.
        QStringList webEngineArguments = {};
    };
    // A custom-scheme URL that, like the https ones, is passed through as a plain URL argument.
    const QString message = "orvane://message/send?message=%7B%7D";
    // Worked example: in "a double dash before things that look like options", -reverse is Qt's
    // flag and message a URL, so argumentsForQt is 2; everything after the first "--" becomes a
    // URL, a second "--" included.
    const std::vector<Case> cases{
        {"nothing", {}, std::nullopt},
        {"URLs, in their order",
         {message, "https://a.test/b"},
         std::nullopt,
         {message, "https://a.test/b"}},
        {"help", {"--help"}, CommandLine::Exit{0, kUsage, ""}},
        {"help, short", {"-h"}, CommandLine::Exit{0, kUsage, ""}},
        {"help in one dash, as Qt's options", {"-help"}, CommandLine::Exit{0, kUsage, ""}},
        {"version", {"--version"}, CommandLine::Exit{0, version, ""}},
        {"version, short", {"-v"}, CommandLine::Exit{0, version, ""}},
        {"help before a URL", {"--help", message}, CommandLine::Exit{0, kUsage, ""}},
        {"the first of help and version", {"-v", "-h"}, CommandLine::Exit{0, version, ""}},
        {"an unknown option",
         {"--helpme"},
         CommandLine::Exit{2, "", "orvane: unknown option \"--helpme\"" + unknown}},
        {"an unknown option among URLs",
         {message, "-x", "--help"},
         CommandLine::Exit{2, "", "orvane: unknown option \"-x\"" + unknown}},
        {"a lone dash", {"-"}, CommandLine::Exit{2, "", "orvane: unknown option \"-\"" + unknown}},
        // The end of the options: what follows is URLs, whatever it looks like, and not Qt's.
        {"a lone double dash", {"--"}, std::nullopt, {}, std::nullopt, std::nullopt, 0},
        {"a double dash before things that look like options",
         {"-reverse", message, "--", "-platform", "nosuchplugin", "--help", "--", "-x"},
         std::nullopt,
         {message, "-platform", "nosuchplugin", "--help", "--", "-x"},
         std::nullopt,
         std::nullopt,
         2},
        {"a double dash that is a Qt option's value",
         {"-qwindowtitle", "--", "--version"},
         CommandLine::Exit{0, version, ""}},
        {"a double dash after the web engine's marker is the engine's",
         {message, "--webEngineArgs", "--", "https://c.test"},
         std::nullopt,
         {message},
         std::nullopt,
         std::nullopt,
         1,
         {"--", "https://c.test"}},
        // Qt's own: left to Qt, their values are no URLs.
        {"Qt's platform",
         {"-platform", "offscreen", message},
         std::nullopt,
         {message},
         "offscreen"},
        {"Qt's platform in two dashes",
         {"--platform", "wayland", message},
         std::nullopt,
         {message},
         "wayland"},
        {"Qt's platform given twice: the last",
         {"-platform", "xcb", "-platform", "wayland"},
         std::nullopt,
         {},
         "wayland"},
        {"Qt's X display", {"-display", ":5"}, std::nullopt, {}, std::nullopt, ":5"},
        {"Qt's options with values",
         {"-style", "Fusion", "-qwindowtitle", "T", "-stylesheet", "a.qss", "-session", "s",
          "-qwindowgeometry", "10x10", "-platformtheme", "gtk3", "-name", "n", message},
         std::nullopt,
         {message}},
        {"Qt's options with joined values",
         {"-style=Fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1234", message},
         std::nullopt,
         {message}},
        {"Qt's flags", {"-reverse", "--widgetcount", "-nograb", message}, std::nullopt, {message}},
        {"a value looking like an option", {"-qwindowtitle", "--help"}, std::nullopt},
        {"Qt's option without its value",
         {message, "-platform"},
         CommandLine::Exit{2, "", "orvane: the option \"-platform\" needs a value" + unknown}},
        {"joined value on an option Qt takes apart",
         {"-platform=offscreen"},
         CommandLine::Exit{2, "", "orvane: unknown option \"-platform=offscreen\"" + unknown}},
        // The web engine's: everything after the marker, options and all, and none of it Qt's.
        {"the web engine's arguments",
         {message, "--webEngineArgs", "--remote-debugging-port=9222", "--help", "https://c.test"},
         std::nullopt,
         {message},
         std::nullopt,
         std::nullopt,
         1,
         {"--remote-debugging-port=9222", "--help", "https://c.test"}},
        {"the web engine's marker alone",
         {"-reverse", "--webEngineArgs"},
         std::nullopt,
         {},
         std::nullopt,
         std::nullopt,
         1},
        {"Qt's options after the marker are the engine's",
         {"--webEngineArgs", "-platform", "nosuchplugin", "--js-flags=--expose-gc --no-lazy", ""},
         std::nullopt,
         {},
         std::nullopt,
         std::nullopt,
         0,
         {"-platform", "nosuchplugin", "--js-flags=--expose-gc --no-lazy", ""}},
        // The engine's reading of QTWEBENGINE_CHROMIUM_FLAGS, where its switches are handed on,
        // has no double quote that is a character.
        {"a switch of the engine's with a double quote",
         {"--webEngineArgs", "--disable-gpu", "--user-agent=a \"b\""},
         CommandLine::Exit{2, "",
                           "orvane: the web engine's switch \"--user-agent=a \"b\"\" holds a "
                           "double quote, which cannot be passed on to it" +
                               unknown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = readCommandLine(c.arguments);
        EXPECT_EQ(command.exit, c.exit);
        EXPECT_EQ(command.urls, c.urls);
        EXPECT_EQ(command.platform, c.platform);
        EXPECT_EQ(command.display, c.display);
        // An exiting parse is judged only by its exit and its Qt-facing values, so the Qt count
        // and the engine arguments are checked only when parsing did not stop.
        if (!c.exit) {
            // argumentsForQt counts the leading arguments handed to Qt; unset means all of them,
            // e.g. 3 for "Qt's platform", while a marker or "--" after one URL gives 1.
            EXPECT_EQ(command.argumentsForQt, c.argumentsForQt.value_or(c.arguments.size()));
            EXPECT_EQ(command.webEngineArguments, c.webEngineArguments);
        }
    }
}

// What is printed goes where it was sent; when it cannot be written the status is 1 and one line
// on the error stream says so.
TEST(CommandLine, OutputThatCannotBeWrittenEndsWithStatusOne) {
    const CommandLine::Exit help{0, kUsage, ""};
    const CommandLine::Exit unknown{2, "", "orvane: unknown option \"-x\"\n"};
    // Writes one ending with printEnding to the given path as standard output and a temporary file
    // as error stream, then returns the status and whatever reached the error stream.
    const auto run = [](const CommandLine::Exit& exit, const char* outputPath) {
        std::FILE* output = std::fopen(outputPath, "w");
        std::FILE* error = std::tmpfile();
        EXPECT_NE(output, nullptr);
        EXPECT_NE(error, nullptr);
        const int status = printEnding(exit, output, error);
        std::fclose(output);
        // The error file's position sits after the written text, so it is rewound before being
        // read back.
        std::rewind(error);
        std::string text;
        for (int c = std::fgetc(error); c != EOF; c = std::fgetc(error)) {
            text += static_cast<char>(c);
        }
        std::fclose(error);
        return std::pair(status, text);
    };
    // Help sent to /dev/null succeeds: status 0 and nothing on the error stream.
    EXPECT_EQ(run(help, "/dev/null"), std::pair(0, std::string()));
    // An error exit's text goes to the error stream unchanged and keeps its status 2.
    EXPECT_EQ(run(unknown, "/dev/null"), std::pair(2, unknown.error));
    // Writes to /dev/full fail with ENOSPC, so the status becomes 1 and the one error line carries
    // strerror(ENOSPC).
    EXPECT_EQ(run(help, "/dev/full"),
              std::pair(1, std::string("orvane: cannot write to the standard output: ") +
                               std::strerror(ENOSPC) + "\n"));
    // The version text is checked too, but only for its status.
    const CommandLine::Exit version{0, versionText(), ""};
    EXPECT_EQ(run(version, "/dev/full").first, 1);
}

TEST(CommandLine, QtsPlatformAndDisplayOptionsComeBeforeTheEnvironment) {
    const std::map<std::string, std::string> variables{
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}};
    // The base environment looks names up in the map and reports any name it lacks as unset.
    const platform::EnvironmentReader base = [&](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // environment(base) gives a reader that takes values from the command line where it names them
    // and falls back to base otherwise.
    const auto given =
        readCommandLine({"-platform", "offscreen", "-display", ":7"}).environment(base);
    EXPECT_EQ(given("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(given("DISPLAY"), ":7");
    // No Wayland option was given, so the base value shows through.
    EXPECT_EQ(given("WAYLAND_DISPLAY"), "wayland-1");
    EXPECT_EQ(given("HOME"), std::nullopt);

    // Without -platformpluginpath the plugin path stays unset even though -platform was given;
    // with it, the option's value is reported.
    EXPECT_EQ(given("QT_QPA_PLATFORM_PLUGIN_PATH"), std::nullopt);
    EXPECT_EQ(readCommandLine({"-platformpluginpath", "/p"})
                  .environment(base)("QT_QPA_PLATFORM_PLUGIN_PATH"),
              "/p");

    // With no Qt options at all, every lookup falls through to the base values.
    const auto none = readCommandLine({"https://a.test"}).environment(base);
    EXPECT_EQ(none("QT_QPA_PLATFORM"), "xcb");
    EXPECT_EQ(none("DISPLAY"), ":1");
}

// The help names every environment variable the README does, so the two do not drift apart.
TEST(CommandLine, TheHelpNamesEveryEnvironmentVariableOfTheReadme) {
    std::ifstream file(ORVANE_README);
    ASSERT_TRUE(file);
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string text = readme.str();
    // The leading newline anchors the heading to the start of a line.
    const auto start = text.find("\n## Environment variables\n");
    ASSERT_NE(start, std::string::npos);
    // If no later level-2 heading exists, end is npos and substr then takes the rest of the file.
    const auto end = text.find("\n## ", start + 1);
    const std::string section = text.substr(start, end - start);
    // Each entry begins with its names: "- `NAME`, `NAME`: what it does".
    const std::regex entry(R"(\n- ((?:`[A-Z_]+`(?:, )?)+))");
    const std::regex name("`([A-Z_]+)`");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), entry);
         it != std::sregex_iterator(); ++it) {
        // Capture group 1 holds the run of backticked names that starts the entry, such as "`A`,
        // `B`".
        const std::string heads = (*it)[1];
        for (auto n = std::sregex_iterator(heads.begin(), heads.end(), name);
             n != std::sregex_iterator(); ++n) {
            names.push_back((*n)[1]);
        }
    }
    // A lower bound, so a regex that silently matches nothing fails the test instead of passing
    // vacuously.
    EXPECT_GE(names.size(), 11u);
    const std::string usage = kUsage;
    for (const auto& variable : names) {
        // The leading space means a name found only as the tail of a longer name in the usage text
        // does not count.
        EXPECT_NE(usage.find(" " + variable), std::string::npos) << variable;
    }
}

}  // namespace
}  // namespace orvane
