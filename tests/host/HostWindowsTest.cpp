/*
 * Checks the host objects for PowerPoint, Keynote and no host against a fake platform. It covers
 * their shared instances and types, install detection, and the exact AppleScript text that each
 * window, layout, name and version call compiles or runs. Each test builds a fresh TestPlatform,
 * which records compiled and executed scripts and replays queued answers or errors, and compares
 * what it recorded with golden text built by script(). HostPlatform chooses and installs a host
 * first; tests that leave a host uninstalled show that nothing is executed for it.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/AppleScriptBase.h"
#include "host/Keynote.h"
#include "host/NoneApplication.h"
#include "host/PowerPoint.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::script;

// A platform where the given host is chosen and installed, so its scripts run.
struct HostPlatform : test::TestPlatform {
    // Any other kind, such as none, leaves the platform as TestPlatform built it, with no host
    // installed.
    explicit HostPlatform(ApplicationKind kind) {
        if (kind == ApplicationKind::powerPoint) {
            chooseHost("powerPoint");
            installPowerPoint();
        } else if (kind == ApplicationKind::keynote) {
            chooseHost("keynote");
            installKeynote();
        }
    }
};

// Short alias for hostObject, so the table-driven tests below read host(kind).call().
const AppleScriptBase& host(ApplicationKind kind) {
    return hostObject(kind);
}

TEST(HostObjects, SharedInstancesNamesAndTypes) {
    EXPECT_EQ(PowerPoint::shared().name(), "Microsoft PowerPoint");
    EXPECT_EQ(Keynote::shared().name(), "Keynote");
    EXPECT_EQ(NoneApplication::shared().name(), "None");
    // For PowerPoint, shared() hands back the same object on each call, so address comparisons
    // below are meaningful.
    EXPECT_EQ(&PowerPoint::shared(), &PowerPoint::shared());

    EXPECT_EQ(&hostObject(ApplicationKind::powerPoint), &PowerPoint::shared());
    EXPECT_EQ(&hostObject(ApplicationKind::keynote), &Keynote::shared());
    EXPECT_EQ(&hostObject(ApplicationKind::none), &NoneApplication::shared());

    // The platform is built only to record scripts; getType needs none, as the empty compiled list
    // shows. The no-host object is expected to report PowerPoint as its type although its name is
    // None.
    test::TestPlatform platform;
    EXPECT_EQ(PowerPoint::shared().getType(), "Microsoft PowerPoint");
    EXPECT_EQ(Keynote::shared().getType(), "Keynote");
    EXPECT_EQ(NoneApplication::shared().getType(), "PowerPoint");
    EXPECT_TRUE(platform.scripts.compiled().empty());
}

TEST(HostObjects, CurrentHostObjectIsLookedUpAtEachCall) {
    // The current kind is process-wide, so the test saves it and restores it at the end; switching
    // the kind between calls changes what currentHostObject returns each time.
    const auto before = currentApplicationKind();
    setCurrentApplicationKind(ApplicationKind::keynote);
    EXPECT_EQ(&currentHostObject(), &Keynote::shared());
    setCurrentApplicationKind(ApplicationKind::none);
    EXPECT_EQ(&currentHostObject(), &NoneApplication::shared());
    setCurrentApplicationKind(before);
}

TEST(HostObjects, InstalledTestsLookInApplications) {
    test::TestPlatform platform;
    // A fresh TestPlatform has no files, so both checks are false until the bundle path under
    // /Applications is added.
    EXPECT_FALSE(PowerPoint::isInstalled());
    EXPECT_FALSE(Keynote::isInstalled());
    platform.files.add("/Applications/Microsoft PowerPoint.app");
    EXPECT_TRUE(PowerPoint::isInstalled());
    platform.files.add("/Applications/Keynote.app");
    EXPECT_TRUE(Keynote::isInstalled());
}

// The bounds list goes straight into the rect as x, y, width and height, not as corners: {100, 50,
// 1300, 850} gives a rect 1300 wide, not 1200. Any count other than four, or a failed script,
// gives an empty QRectF, and the same script is run whatever the answer.
TEST(HostWindows, GetWindowRectReadsTheBoundsListAsItStands) {
    const std::string powerPointScript = script({"tell application \"Microsoft PowerPoint\"",
                                                 "set active_bounds to bounds of active window",
                                                 "return active_bounds", "end tell"});
    const std::string keynoteScript =
        script({"tell application \"Keynote\"", "set active_bounds to bounds of front window",
                "return active_bounds", "end tell"});
    const auto list = [](std::initializer_list<int> items) {
        ScriptValue::List values;
        for (const int item : items) {
            values.push_back(ScriptValue::integer(item));
        }
        return ScriptValue::list(values);
    };
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        QRectF expected;
    };
    const std::vector<Case> cases{
        {"four numbers", list({100, 50, 1300, 850}), QRectF(100, 50, 1300, 850)},
        {"three numbers", list({100, 50, 1300}), QRectF()},
        {"five numbers", list({1, 2, 3, 4, 5}), QRectF()},
        {"script fails", std::nullopt, QRectF()},
    };
    for (const auto kind : {ApplicationKind::powerPoint, ApplicationKind::keynote}) {
        for (const auto& c : cases) {
            // A fresh HostPlatform for each case keeps queued answers and recorded scripts from
            // leaking between cases.
            HostPlatform platform(kind);
            if (c.answer) {
                platform.scripts.answer(*c.answer);
            } else {
                // Any error answer stands for a failed script here; only the empty rect that
                // follows is checked.
                platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1728"}});
            }
            EXPECT_EQ(host(kind).getWindowRect(), c.expected) << c.name;
            EXPECT_EQ(platform.scripts.lastExecuted(),
                      kind == ApplicationKind::powerPoint ? powerPointScript : keynoteScript)
                << c.name;
        }
    }
}

// Each value is written as a real with at least one decimal and no rounding: 100 becomes 100.0,
// 0.25 stays 0.25, -10 becomes -10.0 and 900.5 stays 900.5. Width and height go into the list as
// given, matching how getWindowRect reads them back.
TEST(HostWindows, SetWindowRectSendsTheFourValuesUnchanged) {
    struct Case {
        ApplicationKind kind;
        QRectF rect;
        std::string expected;
    };
    const std::vector<Case> cases{
        {ApplicationKind::powerPoint, QRectF(100, 50, 1300, 850),
         script({"tell application \"Microsoft PowerPoint\"",
                 "set bounds of active window to {100.0, 50.0, 1300.0, 850.0}", "end tell"})},
        {ApplicationKind::keynote, QRectF(0.25, -10, 1440, 900.5),
         script({"tell application \"Keynote\"",
                 "set bounds of front window to {0.25, -10.0, 1440.0, 900.5}", "end tell"})},
    };
    for (const auto& c : cases) {
        HostPlatform platform(c.kind);
        host(c.kind).setWindowRect(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{c.expected});
    }
}

// autoLayout first asks the dialogs to place the window, then builds its script from the placement
// answer: {1440, 875, 1040} become screen_width, screen_height and window_width. PowerPoint sizes
// each document window field by field, while Keynote sets its bounds. The no-host object runs no
// script but still places the window, and in every case the key window level is set back once to
// what it was.
TEST(HostWindows, AutoLayoutPlacesTheWindowTilesTheHostAndKeepsTheKeyLevel) {
    const std::string powerPointScript = script({
        "tell application \"Microsoft PowerPoint\"",
        "activate",
        "set screen_width to 1440.0",
        "set screen_height to 875.0",
        "set window_width to 1040.0",
        "repeat with i from 1 to count of document windows",
        "set o_window to document window i of document windows",
        "set left position of o_window to 0",
        "set top of o_window to 0",
        "set width of o_window to window_width",
        "set height of o_window to screen_height",
        "end repeat",
        "end tell",
    });
    const std::string keynoteScript = script({
        "tell application \"Keynote\"",
        "activate",
        "set screen_width to 1440.0",
        "set screen_height to 875.0",
        "set window_width to 1040.0",
        "repeat with o_window in windows",
        "set bounds of o_window to {0, 0, window_width, screen_height}",
        "end repeat",
        "end tell",
    });
    struct Case {
        ApplicationKind kind;
        std::vector<std::string> scripts;
    };
    const std::vector<Case> cases{
        {ApplicationKind::powerPoint, {powerPointScript}},
        {ApplicationKind::keynote, {keynoteScript}},
        {ApplicationKind::none, {}},
    };
    auto* window = reinterpret_cast<QWindow*>(0x1);  // never dereferenced by the fake
    for (const auto& c : cases) {
        for (const auto level : {platform::WindowLevel::normal, platform::WindowLevel::floating}) {
            HostPlatform platform(c.kind);
            platform.dialogs.setKeyLevel(level);
            platform.dialogs.answerPlacement({1440, 875, 1040});
            host(c.kind).autoLayout(window, 0, true);

            using Placement = test::ScriptedDialogs::Placement;
            // Placement records the window pointer and the two other arguments as passed, so the
            // fake pointer is compared only by value.
            EXPECT_EQ(platform.dialogs.placements(), (std::vector<Placement>{{window, 0, true}}));
            EXPECT_EQ(platform.dialogs.levelChanges(), std::vector<platform::WindowLevel>{level});
            EXPECT_EQ(platform.scripts.executed(), c.scripts);
            EXPECT_EQ(platform.scripts.compiled(), c.scripts);
        }
    }
}

// PowerPoint is chosen but never installed, so the placement dialog still runs with the given
// arguments, including a null window, yet no script is sent.
TEST(HostWindows, AutoLayoutWithTheHostMissingTouchesNoOtherApplication) {
    test::TestPlatform platform;
    platform.chooseHost("powerPoint");
    platform.dialogs.answerPlacement({1440, 875, 1040});
    PowerPoint::shared().autoLayout(nullptr, 12, false);
    using Placement = test::ScriptedDialogs::Placement;
    EXPECT_EQ(platform.dialogs.placements(), (std::vector<Placement>{{nullptr, 12, false}}));
    EXPECT_TRUE(platform.scripts.executed().empty());
}

// For each host and for both name and version, a text answer is returned as it is and a number is
// turned into text. A failure, a list or a missing value gives Unknown. With the host missing, the
// call gives an empty string; the script is still compiled but not executed, as the size check
// shows.
TEST(HostWindows, NameAndVersionAnswers) {
    struct Case {
        const char* name;
        bool installed;
        std::optional<ScriptValue> answer;  // none: the script fails
        std::string expected;
    };
    const std::vector<Case> cases{
        {"text answer", true, ScriptValue::text("16.78"), "16.78"},
        {"number answer reads as text", true, ScriptValue::real(13.1), "13.1"},
        {"script fails", true, std::nullopt, "Unknown"},
        {"list has no text", true, ScriptValue::list({ScriptValue::text("a")}), "Unknown"},
        {"missing value has no text", true, ScriptValue::missing(), "Unknown"},
        {"host not installed", false, ScriptValue::text("16.78"), ""},
    };
    for (const auto kind : {ApplicationKind::powerPoint, ApplicationKind::keynote}) {
        const std::string tell = "tell application \"" + host(kind).name() + "\"";
        for (const bool version : {false, true}) {
            for (const auto& c : cases) {
                test::TestPlatform platform;
                // rawValue gives the text form of the kind, which is what chooseHost is given
                // here.
                platform.chooseHost(std::string(rawValue(kind)));
                if (c.installed) {
                    platform.files.add("/Applications/" + host(kind).name() + ".app");
                }
                if (c.answer) {
                    platform.scripts.answer(*c.answer);
                } else {
                    platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-600"}});
                }
                const auto answer = version ? host(kind).getVersion() : host(kind).getName();
                EXPECT_EQ(answer, c.expected) << c.name;
                EXPECT_EQ(platform.scripts.compiled(),
                          std::vector<std::string>{script(
                              {tell, version ? "return version" : "return name", "end tell"})})
                    << c.name;
                EXPECT_EQ(platform.scripts.executed().size(), c.installed ? 1u : 0u) << c.name;
            }
        }
    }
}

TEST(HostWindows, VersionYearComparesDottedPartsAsIntegers) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"16.53", "2021"},  {"16.52", "2019"},    {"16.17", "2019"},      {"16.16", "2016"},
        {"15.0", "2016"},   {"15", "2016"},       {"14.7", "14.7"},       {"16.9", "2016"},
        {"16.100", "2021"}, {"16.78.1", "2021"},  {"16.52.0", "2019"},    {"16.52.1", "2021"},
        {"", ""},           {" 16.53", " 16.53"}, {"16.53 ", "16.53 "},   {"16..1", "16..1"},
        {"16.x", "16.x"},   {"-16.53", "-16.53"}, {"Unknown", "Unknown"}, {"+16.53", "+16.53"},
        {"15.0.0", "2016"}, {"016.053", "2021"},
    };
    for (const auto& [version, year] : cases) {
        EXPECT_EQ(PowerPoint::versionYear(version), year) << version;
    }
    // A part is at most INT_MAX; one just over it makes the text no version.
    EXPECT_EQ(PowerPoint::versionYear("16.2147483647"), "2021");
    EXPECT_EQ(PowerPoint::versionYear("16.2147483648"), "16.2147483648");
}

// getVersionYear runs the version script and maps the answer through versionYear. A failed script
// or no answer gives Unknown, and a missing PowerPoint gives an empty string with nothing
// executed.
TEST(HostWindows, GetVersionYearAsksPowerPointForItsVersion) {
    const std::string versionScript =
        script({"tell application \"Microsoft PowerPoint\"", "return version", "end tell"});
    {
        HostPlatform platform(ApplicationKind::powerPoint);
        platform.scripts.answerText("16.9");
        EXPECT_EQ(PowerPoint::shared().getVersionYear(), "2016");
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{versionScript});
    }
    {
        HostPlatform platform(ApplicationKind::powerPoint);
        platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-600"}});
        EXPECT_EQ(PowerPoint::shared().getVersionYear(), "Unknown");
    }
    {
        HostPlatform platform(ApplicationKind::powerPoint);
        platform.scripts.answerNothing();
        EXPECT_EQ(PowerPoint::shared().getVersionYear(), "Unknown");
    }
    {
        test::TestPlatform platform;  // PowerPoint not installed
        platform.chooseHost("powerPoint");
        EXPECT_EQ(PowerPoint::shared().getVersionYear(), "");
        EXPECT_TRUE(platform.scripts.executed().empty());
    }
}

}  // namespace
}  // namespace orvane
