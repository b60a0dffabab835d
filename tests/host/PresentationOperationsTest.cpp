/*
 * Drives the shared PowerPoint and Keynote host objects against a TestPlatform that records each
 * script text and returns a primed answer or error. A typical case builds a fresh platform,
 * chooses and installs a host, primes an answer, calls the operation, and compares both the result
 * and the exact executed scripts. Paths holding a double quote and a backslash check that every
 * path reaches the script as an escaped literal. The helper functions build the expected text for
 * the open-as-new flows, where the shape of the script depends on which files already exist.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/AppleScriptBase.h"
#include "host/Keynote.h"
#include "host/PowerPoint.h"
#include "host/PowerPointGoldens.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::script;

// Outside text with a double quote and a backslash: the literal must hold it escaped.
constexpr const char* kAwkwardPath = R"(/Users/a/My "best"\deck.pptx)";
// Each double quote gains a backslash before it, the backslash is doubled, and two enclosing
// quotes are added.
constexpr const char* kAwkwardLiteral = R"("/Users/a/My \"best\"\\deck.pptx")";

// Fixture for this file's tests: the constructor chooses PowerPoint and installs it.
struct PowerPointPlatform : test::TestPlatform {
    PowerPointPlatform() {
        chooseHost("powerPoint");
        installPowerPoint();
    }
};

struct KeynotePlatform : test::TestPlatform {
    KeynotePlatform() {
        chooseHost("keynote");
        installKeynote();
    }
};

TEST(Presentations, HasOpenPresentationScriptsAndAnswers) {
    // Both hosts run the same wrapper. Only the application name and the expression that yields
    // the presentation differ, and any error inside the try falls through to return false.
    const auto expected = [](const std::string& host, const std::string& presentation) {
        return script({"tell application \"" + host + "\"", "try", "set o_pres to " + presentation,
                       "if o_pres is not missing value then", "return true", "end if",
                       "on error errMsg number errNum", "end try", "return false", "end tell"});
    };
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;  // none: the script fails
        bool open;
    };
    // Only the text true or the boolean true count as open. Other text such as yes, false, and a
    // failed script all give false.
    const std::vector<Case> cases{
        {"text true", ScriptValue::text("true"), true},
        {"boolean true", ScriptValue::boolean(true), true},
        {"false", ScriptValue::boolean(false), false},
        {"other text", ScriptValue::text("yes"), false},
        {"script fails", std::nullopt, false},
    };
    for (const auto& c : cases) {
        {
            PowerPointPlatform platform;
            // Primes either the answer or an error whose dictionary carries error number -1. The
            // script text is checked in both cases, so it is still built and run when the run
            // fails.
            c.answer ? platform.scripts.answer(*c.answer)
                     : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1"}});
            EXPECT_EQ(PowerPoint::shared().hasOpenPresentation(), c.open) << c.name;
            EXPECT_EQ(platform.scripts.lastExecuted(),
                      expected("Microsoft PowerPoint", "active presentation"));
        }
        {
            KeynotePlatform platform;
            c.answer ? platform.scripts.answer(*c.answer)
                     : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1"}});
            EXPECT_EQ(Keynote::shared().hasOpenPresentation(), c.open) << c.name;
            EXPECT_EQ(platform.scripts.lastExecuted(), expected("Keynote", "front document"));
        }
    }
    // A host that is chosen but not installed answers false without running any script, even
    // though a true answer is primed.
    test::TestPlatform missing;
    missing.chooseHost("powerPoint");
    missing.scripts.answer(ScriptValue::boolean(true));
    EXPECT_FALSE(PowerPoint::shared().hasOpenPresentation());
    EXPECT_TRUE(missing.scripts.executed().empty());
}

TEST(Presentations, KeynoteSlideSize) {
    const std::string expected = script({
        "tell application \"Keynote\"",
        "set o_pres to front document",
        "if o_pres is missing value then",
        "return",
        "end if",
        "set slide_width to width of o_pres",
        "set slide_height to height of o_pres",
        "return {slide_width, slide_height}",
        "end tell",
    });
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        std::optional<QSizeF> size;
    };
    // Only a list of exactly two numbers becomes a size, and an integer and a real may be mixed.
    // Missing value, an empty list, three numbers and a failure all give no size.
    const std::vector<Case> cases{
        {"two numbers", ScriptValue::list({ScriptValue::integer(1920), ScriptValue::real(1080)}),
         QSizeF(1920, 1080)},
        {"front document missing", ScriptValue::missing(), std::nullopt},
        {"nothing answered", ScriptValue::list({}), std::nullopt},
        {"three numbers",
         ScriptValue::list(
             {ScriptValue::integer(1), ScriptValue::integer(2), ScriptValue::integer(3)}),
         std::nullopt},
        {"script fails", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        KeynotePlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-1"}});
        EXPECT_EQ(Keynote::shared().getSlideSize(), c.size) << c.name;
        // The script runs exactly once in every case, whatever the answer.
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << c.name;
    }
}

TEST(Presentations, SaveCopyAsScripts) {
    struct Case {
        const char* name;
        std::string path;
        SaveAsFormat format;
        std::string expected;
    };
    // The format word follows save o_a_w in o_file as unchanged, and the path is written as a
    // POSIX file literal escaped like the other paths.
    const std::vector<Case> cases{
        {"ordinary path", "/Users/a/Desktop/copy.pdf", SaveAsFormat::pdf,
         script({"tell application \"Microsoft PowerPoint\"", "set o_a_w to active presentation",
                 "set o_file to POSIX file \"/Users/a/Desktop/copy.pdf\"",
                 "save o_a_w in o_file as save as PDF", "end tell"})},
        {"quote and backslash in the path", kAwkwardPath, SaveAsFormat::addin,
         script({"tell application \"Microsoft PowerPoint\"", "set o_a_w to active presentation",
                 std::string("set o_file to POSIX file ") + kAwkwardLiteral,
                 "save o_a_w in o_file as save as addIn", "end tell"})},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Only the single executed script is checked for this operation.
        PowerPoint::shared().saveCopyAs(c.path, c.format);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{c.expected}) << c.name;
    }
}

TEST(Presentations, SaveCopyAsWritesEveryFormatWordAsItStands) {
    std::vector<std::string> words;
    for (const auto format : allCases<SaveAsFormat>()) {
        PowerPointPlatform platform;
        PowerPoint::shared().saveCopyAs("/x.out", format);
        const auto text = platform.scripts.lastExecuted();
        const std::string prefix = "save o_a_w in o_file as ";
        const auto at = text.find(prefix);
        ASSERT_NE(at, std::string::npos);
        // Takes the text from the end of the 24-character prefix to the next line feed. If the
        // prefix starts at 60 and the line feed is at 95, the word has 95 - 60 - 24 = 11
        // characters, as for save as PDF. With no later line feed, find returns npos, the length
        // wraps to a huge value, and substr takes the rest of the text.
        words.push_back(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
    }
    // Twenty-two words in allCases order, each with its capitals and spacing exactly as written
    // into the script.
    const std::vector<std::string> expected{
        "save as addIn",
        "save as BMP",
        "save as default",
        "save as GIF",
        "save as HTML",
        "save as JPG",
        "save as movie",
        "save as Open XML presentation",
        "save as Open XML presentation macro enabled",
        "save as Open XML show",
        "save as Open XML show macro enabled",
        "save as Open XML template",
        "save as Open XML template macro enabled",
        "save as Open XML theme",
        "save as package",
        "save as PDF",
        "save as PNG",
        "save as presentation",
        "save as RTF",
        "save as show",
        "save as template",
        "save as TIF",
    };
    EXPECT_EQ(words, expected);
}

TEST(Presentations, ApplyTemplateScripts) {
    // applyTemplate addresses the active window's presentation and passes the template as an
    // escaped POSIX file.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/Users/a/Templates/Blue.potx",
         script({"tell application \"Microsoft PowerPoint\"",
                 "set o_presentation to presentation of active window",
                 "set o_file to POSIX file \"/Users/a/Templates/Blue.potx\"",
                 "apply template o_presentation file name o_file", "end tell"})},
        {kAwkwardPath, script({"tell application \"Microsoft PowerPoint\"",
                               "set o_presentation to presentation of active window",
                               std::string("set o_file to POSIX file ") + kAwkwardLiteral,
                               "apply template o_presentation file name o_file", "end tell"})},
    };
    for (const auto& [path, expected] : cases) {
        PowerPointPlatform platform;
        PowerPoint::shared().applyTemplate(path);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << path;
    }
}

TEST(Presentations, ActivePresentationScriptMakesOneWhenNoneIsOpen) {
    // With one argument, the window variable defaults to active_window.
    EXPECT_EQ(PowerPoint::activePresentationScript("o_pres"),
              script({
                  "set o_pres to active presentation",
                  "if not (o_pres exists) then",
                  "set o_pres to make new presentation",
                  "make new slide at the end of o_pres with properties {layout:slide layout "
                  "title slide}",
                  "set saved of o_pres to true",
                  "activate",
                  "end if",
                  "set active_window to active window",
              }));
    EXPECT_EQ(PowerPoint::activePresentationScript("target_pres", "target_window"),
              script({
                  "set target_pres to active presentation",
                  "if not (target_pres exists) then",
                  "set target_pres to make new presentation",
                  "make new slide at the end of target_pres with properties {layout:slide layout "
                  "title slide}",
                  "set saved of target_pres to true",
                  "activate",
                  "end if",
                  "set target_window to active window",
              }));
}

TEST(Presentations, OpenPresentationScriptFindsThePresentationByFileName) {
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    };
    // The name matched against both name and full name, and shown in the error, is the last path
    // component. It is escaped the same way as the full path.
    const std::vector<Case> cases{
        {"ordinary path", "/tmp/dl/Deck One.pptx",
         script({
             "set oimgte_file to POSIX file \"/tmp/dl/Deck One.pptx\"",
             "set file_ref to open for access oimgte_file",
             "open oimgte_file as alias",
             "set oimgte_preses to presentations whose name is \"Deck One.pptx\" or full name is "
             "\"Deck One.pptx\"",
             "if oimgte_preses is missing value then",
             "error \"fail to open file: Deck One.pptx\"",
             "end if",
             "set source_pres to first item of oimgte_preses",
         })},
        {"quote and backslash in the path", kAwkwardPath,
         script({
             std::string("set oimgte_file to POSIX file ") + kAwkwardLiteral,
             "set file_ref to open for access oimgte_file",
             "open oimgte_file as alias",
             R"(set oimgte_preses to presentations whose name is "My \"best\"\\deck.pptx" or full name is "My \"best\"\\deck.pptx")",
             "if oimgte_preses is missing value then",
             R"(error "fail to open file: My \"best\"\\deck.pptx")",
             "end if",
             "set source_pres to first item of oimgte_preses",
         })},
    };
    for (const auto& c : cases) {
        test::TestPlatform platform;
        // A plain TestPlatform is alive while the static builder runs; the third argument names
        // the variable for the access handle.
        EXPECT_EQ(PowerPoint::openPresentationScript("source_pres", c.path, "file_ref"), c.expected)
            << c.name;
    }
}

TEST(Presentations, OpenScripts) {
    // The file is opened inside a try, so that its access handle is closed whether or not
    // PowerPoint opened it; a failure still ends the run with its own error.
    const auto opening = [](const std::vector<std::string>& prologue) {
        // The expected text wraps the open lines in a try whose handler closes the access handle
        // in its own try and rethrows with the same message and number. After the outer try, the
        // handle is closed again, also inside a try.
        std::vector<std::string> lines{"tell application \"Microsoft PowerPoint\"", "try"};
        test::append(lines, prologue);
        test::append(lines, {"on error errMsg number errNum", "try", "close access file_ref",
                             "end try", "error errMsg number errNum", "end try", "try",
                             "close access file_ref", "end try", "end tell"});
        return test::joined(lines);
    };
    struct Case {
        const char* name;
        std::optional<std::string> path;
        std::string expected;  // empty: no script
    };
    // No path makes a new presentation without any file step. An existing path gets the full
    // opening sequence, and a missing path runs no script at all.
    const std::vector<Case> cases{
        {"no path makes one new presentation", std::nullopt,
         script(
             {"tell application \"Microsoft PowerPoint\"", "make new presentation", "end tell"})},
        {"a path opens it", "/Users/a/Deck.pptx",
         opening({
             "set oimgte_file to POSIX file \"/Users/a/Deck.pptx\"",
             "set file_ref to open for access oimgte_file",
             "open oimgte_file as alias",
             "set oimgte_preses to presentations whose name is \"Deck.pptx\" or full name is "
             "\"Deck.pptx\"",
             "if oimgte_preses is missing value then",
             "error \"fail to open file: Deck.pptx\"",
             "end if",
             "set source_pres to first item of oimgte_preses",
         })},
        {"quote and backslash in the path", R"(/a"b\c/x"y\z.pptx)",
         opening({
             R"(set oimgte_file to POSIX file "/a\"b\\c/x\"y\\z.pptx")",
             "set file_ref to open for access oimgte_file",
             "open oimgte_file as alias",
             R"(set oimgte_preses to presentations whose name is "x\"y\\z.pptx" or full name is "x\"y\\z.pptx")",
             "if oimgte_preses is missing value then",
             R"(error "fail to open file: x\"y\\z.pptx")",
             "end if",
             "set source_pres to first item of oimgte_preses",
         })},
        // Opening for access would make an empty file there.
        {"a path where nothing exists opens nothing", "/Users/a/Gone.pptx", ""},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        // Both paths that should open are registered before every case, so only Gone.pptx is
        // absent.
        for (const char* existing : {"/Users/a/Deck.pptx", R"(/a"b\c/x"y\z.pptx)"}) {
            platform.files.add(existing);
        }
        PowerPoint::shared().open(c.path);
        EXPECT_EQ(platform.scripts.executed(), c.expected.empty()
                                                   ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.expected})
            << c.name;
    }
}

TEST(Presentations, PowerPointOnlyOperationsAddressPowerPointWhateverHostIsChosen) {
    test::TestPlatform platform;
    platform.chooseHost("keynote");
    // PowerPoint is installed while Keynote stays the chosen host.
    platform.installPowerPoint();
    PowerPoint::shared().open(std::nullopt);
    PowerPoint::shared().applyTemplate("/t.potx");
    ASSERT_EQ(platform.scripts.executed().size(), 2u);
    for (const auto& text : platform.scripts.executed()) {
        // rfind with start 0 can only match at position 0, which makes this a starts-with test:
        // each script must begin with the PowerPoint tell line.
        EXPECT_EQ(text.rfind("tell application \"Microsoft PowerPoint\"\n", 0), 0u) << text;
    }
}

// The template's save part, for the source prefix oimgte and the template prefix qkilpe.
std::vector<std::string> savePart(const std::string& sourceLiteral) {
    // The source file is opened in PowerPoint, saved into qkilpe_file as an Open XML template, and
    // closed. Both close access steps sit in one try, so if the first fails the second is skipped.
    return {
        "set oimgte_file to POSIX file " + sourceLiteral,
        "set oimgte_ref to (open for access oimgte_file)",
        "activate",
        "open oimgte_file",
        "set oimgte_pres to active presentation",
        "save oimgte_pres in qkilpe_file as save as Open XML template",
        "close oimgte_pres",
        "try",
        "close access oimgte_ref",
        "close access oimgte_file",
        "end try",
    };
}

// Builds the expected PowerPoint text for openAsNewPresentation. The template file is opened for
// access, and the save part is inserted only when a source literal is given. Then the template is
// opened, access is closed inside a try, and true is returned. Lines are joined with a line feed
// before each one after the first; no line here is empty, so the empty-text test never drops a
// separator.
std::string powerPointOpenAsNew(const std::string& templateLiteral,
                                const std::optional<std::string>& sourceLiteral) {
    std::vector<std::string> lines{
        "tell application \"Microsoft PowerPoint\"",
        "set qkilpe_file to POSIX file " + templateLiteral,
        "set qkilpe_ref to (open for access qkilpe_file)",
    };
    if (sourceLiteral) {
        const auto part = savePart(*sourceLiteral);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    for (const char* line : {"open qkilpe_file", "try", "close access qkilpe_ref",
                             "close access qkilpe_file", "end try", "return true", "end tell"}) {
        lines.emplace_back(line);
    }
    std::string text;
    for (const auto& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

TEST(Presentations, PowerPointOpenAsNewPresentationGoesThroughATemplateBesideTheFile) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> existing;
        std::string expected;
    };
    // The template path replaces only the last component's extension with potx, so
    // /tmp/a.pptx.d/b.pptx gives /tmp/a.pptx.d/b.potx. When that template file already exists,
    // including a potx file that is opened directly, no save part is written.
    const std::vector<Case> cases{
        {"template made first",
         "/tmp/orvane/dl/Deck.pptx",
         {},
         powerPointOpenAsNew("\"/tmp/orvane/dl/Deck.potx\"", "\"/tmp/orvane/dl/Deck.pptx\"")},
        // The existence test takes the plain path: spaces and accents stay as they are.
        {"template already there",
         "/tmp/dl/Mon deck é.pptx",
         {"/tmp/dl/Mon deck é.potx"},
         powerPointOpenAsNew("\"/tmp/dl/Mon deck é.potx\"", std::nullopt)},
        {"a template opens as it is",
         "/tmp/dl/Theme.potx",
         {"/tmp/dl/Theme.potx"},
         powerPointOpenAsNew("\"/tmp/dl/Theme.potx\"", std::nullopt)},
        {"only the file name changes",
         "/tmp/a.pptx.d/b.pptx",
         {},
         powerPointOpenAsNew("\"/tmp/a.pptx.d/b.potx\"", "\"/tmp/a.pptx.d/b.pptx\"")},
        {"quote and backslash in the path",
         kAwkwardPath,
         {},
         powerPointOpenAsNew(R"("/Users/a/My \"best\"\\deck.potx")", kAwkwardLiteral)},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        for (const auto& path : c.existing) {
            platform.files.add(path);
        }
        // The primed true answer is what openAsNewPresentation is expected to return here.
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(PowerPoint::shared().openAsNewPresentation(c.file)) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{c.expected}) << c.name;
    }
}

// Builds the expected Keynote text. It opens the file and makes a new document of the same width
// and height. It then moves item 1 of the source slides to the end of the new document once per
// source slide, deletes the new document's slide 1, and closes the source without saving. did_open
// becomes true only after all of that. Any error number other than -128 is shown as an alert, and
// the script activates and returns did_open either way.
std::string keynoteOpenAsNew(const std::string& pathLiteral) {
    return script({
        "tell application \"Keynote\"",
        "set did_open to false",
        "try",
        "set file_posix_path to " + pathLiteral,
        "set file_ref to (POSIX file file_posix_path) as alias",
        "set source_document to open the file_ref",
        "set source_width to the width of source_document",
        "set source_height to the height of source_document",
        "set new_document to make new document with properties {width:source_width, "
        "height:source_height}",
        "set source_slides to the slides of source_document",
        "set slide_count to the count of source_slides",
        "repeat slide_count times",
        "tell new_document",
        "set source_slide to the item 1 of source_slides",
        "move the source_slide to the (end of the slides)",
        "end tell",
        "end repeat",
        "tell new_document",
        "delete slide 1",
        "end tell",
        "close the source_document without saving",
        "set did_open to true",
        "on error errorMessage number errorNumber",
        "if errorNumber is not -128 then",
        "display alert errorNumber message errorMessage",
        "end if",
        "end try",
        "activate",
        "return did_open",
        "end tell",
    });
}

TEST(Presentations, KeynoteOpenAsNewPresentationMovesTheSlidesIntoANewDocument) {
    // The path changes only the literal; the rest of the Keynote script is fixed.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/tmp/dl/Deck.key", keynoteOpenAsNew("\"/tmp/dl/Deck.key\"")},
        {kAwkwardPath, keynoteOpenAsNew(kAwkwardLiteral)},
    };
    for (const auto& [file, expected] : cases) {
        KeynotePlatform platform;
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(Keynote::shared().openAsNewPresentation(file)) << file;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{expected}) << file;
    }
}

TEST(Presentations, OpenAsNewPresentationAnswersWhetherItDidItsWork) {
    struct Case {
        const char* name;
        bool installed;
        std::optional<ScriptValue> answer;  // none: the script fails
        bool done;
    };
    // The result is true only when the host is installed and the script answers true. An error
    // answer, a false answer and an uninstalled host all give false.
    const std::vector<Case> cases{
        {"ran to its end", true, ScriptValue::boolean(true), true},
        {"host reported an error", true, std::nullopt, false},
        {"caught failure", true, ScriptValue::boolean(false), false},
        {"host not installed", false, ScriptValue::boolean(true), false},
    };
    for (const auto kind : {ApplicationKind::powerPoint, ApplicationKind::keynote}) {
        for (const auto& c : cases) {
            test::TestPlatform platform;
            // The kind's raw value names the host to choose.
            platform.chooseHost(std::string(rawValue(kind)));
            if (c.installed) {
                kind == ApplicationKind::powerPoint ? platform.installPowerPoint()
                                                    : platform.installKeynote();
            }
            c.answer ? platform.scripts.answer(*c.answer)
                     : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-43"}});
            // hostObject picks the shared object for the kind, so the same four cases run against
            // both hosts.
            EXPECT_EQ(hostObject(kind).openAsNewPresentation("/tmp/dl/Deck.pptx"), c.done)
                << c.name;
        }
    }
}

}  // namespace
}  // namespace orvane
