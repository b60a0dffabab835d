/*
 * Checks the AppleScript text that the PowerPoint and Keynote hosts send for slide queries, PDF
 * export and building a presentation from pictures, and how each host turns the run's outcome into
 * its result. Each test builds a test platform first and then calls a host's shared object; the
 * platform records every executed script and can be told what outcome to answer with. Expected
 * scripts are rebuilt line by line with script() and the helpers below, so any change to a host's
 * script text must be mirrored here. hosts() lets the same cases run against both hosts, and cases
 * without a chosen, installed host expect no script at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <QTemporaryDir>

#include "PowerPointGoldens.h"
#include "host/Keynote.h"
#include "host/PowerPoint.h"
#include "platform/StandardPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using platform::ScriptOutcome;
using platform::ScriptValue;
using test::KeynotePlatform;
using test::PowerPointPlatform;
using test::script;

// Outside paths with a double quote and a backslash, and their literals.
constexpr const char* kPdfPath = R"(/Users/me/Decks "Q3"\final.pdf)";
// Escaping example: each double quote becomes \" and each backslash becomes \\, then the whole
// path is wrapped in quotes, so Decks "Q3"\final.pdf reads Decks \"Q3\"\\final.pdf inside the
// literal.
constexpr const char* kPdfLiteral = R"("/Users/me/Decks \"Q3\"\\final.pdf")";
// The folder is the path's parent, /Users/me: on POSIX the backslash is part of a file name rather
// than a separator, so Decks "Q3"\final.pdf is one single name.
constexpr const char* kPdfFolderLiteral = R"("/Users/me")";
// kPicture1 carries a quote and a backslash so the list literal shows both escaped; kPicture2
// needs neither and checks that a plain path passes through unchanged.
constexpr const char* kPicture1 = R"(/tmp/sl"ide\1.png)";
constexpr const char* kPicture2 = "/tmp/slide2.png";
// An AppleScript list of POSIX file items, comma-separated without spaces, in the order the
// pictures are given.
constexpr const char* kPicturesLiteral =
    R"({POSIX file "/tmp/sl\"ide\\1.png",POSIX file "/tmp/slide2.png"})";
constexpr const char* kTarget = R"(/Users/me/out "v2"\deck.pptx)";
constexpr const char* kTargetLiteral = R"("/Users/me/out \"v2\"\\deck.pptx")";

// Expected PowerPoint slide query. word goes between quotes as is, hidden is pasted as a bare
// AppleScript boolean, and listed goes inside braces, so ("array-slides", "false", "4,9,2") yields
// set slide_range_array to {4,9,2}. The script answers an empty list when there is no active
// presentation, window or slide, walks a selection from its last slide to its first, skips listed
// numbers above the slide count, and drops hidden slides unless hidden ones are included.
std::string powerPointQuery(std::string_view word, std::string_view hidden,
                            std::string_view listed) {
    const std::string w(word);
    return script({
        "tell application \"Microsoft PowerPoint\"",
        "  set slide_range_kind to \"" + w + "\"",
        "  set is_include_hidden_slides to " + std::string(hidden),
        "  set slide_range_array to {" + std::string(listed) + "}",
        "",
        "  set search_slide_range to {}",
        "",
        "  set active_presentation to active presentation",
        "  set active_window to active window",
        "  if active_presentation is missing value or active_window is missing value then",
        "    return search_slide_range",
        "  end if",
        "",
        "  set all_slides to slides of active_presentation",
        "  set all_slides_count to count of all_slides",
        "  if all_slides_count = 0 then",
        "    return search_slide_range",
        "  end if",
        "",
        "  if slide_range_kind is \"all-slides\" then",
        "    set search_slide_range to all_slides",
        "  else if slide_range_kind is \"selected-slides\" then",
        "    set selected_slide_range to slide range of selection of active_window",
        "    set selected_slide_count to count of slides of selected_slide_range",
        "    repeat with i from selected_slide_count to 1 by -1",
        "      set selected_slide to slide i of selected_slide_range",
        "      set search_slide_range to search_slide_range & {selected_slide}",
        "    end repeat",
        "  else if slide_range_kind is \"array-slides\" then",
        "    repeat with slide_index in slide_range_array",
        "      if slide_index ≤ all_slides_count then",
        "        set search_slide_range to search_slide_range & {item slide_index of all_slides}",
        "      end if",
        "    end repeat",
        "  end if",
        "  set results to {}",
        "  repeat with search_slide in search_slide_range",
        "    if is_include_hidden_slides or (hidden of slide show transition of search_slide is "
        "false) then",
        "      set results to results & {slide index of search_slide}",
        "    end if",
        "  end repeat",
        "  return results",
        "end tell",
    });
}

// Expected Keynote slide query. Unlike PowerPoint it records every slide's skipped flag, clears
// the flags before reading the range and sets each one back afterwards, filtering hidden slides by
// the recorded flags rather than the cleared ones. The selection is read inside try, so a failure
// there leaves the range empty while the flags are still restored and an answer is still returned.
std::string keynoteQuery(std::string_view word, std::string_view hidden, std::string_view listed) {
    const std::string w(word);
    return script({
        "tell application \"Keynote\"",
        "  set slide_range_kind to \"" + w + "\"",
        "  set is_include_hidden_slides to " + std::string(hidden),
        "  set slide_range_array to {" + std::string(listed) + "}",
        "",
        "  set search_slide_range to {}",
        "",
        "  set active_presentation to front document",
        "  if active_presentation is missing value then",
        "    return search_slide_range",
        "  end if",
        "",
        "  set all_slides to slides of active_presentation",
        "  set all_slides_count to count of all_slides",
        "  if all_slides_count = 0 then",
        "    return search_slide_range",
        "  end if",
        "",
        "set o_slides_hides to {}",
        "repeat with i from 1 to all_slides_count",
        "    set o_slide to item i of all_slides",
        "    set o_slide_hides to skipped of o_slide",
        "    set o_slides_hides to o_slides_hides & {o_slide_hides}",
        "    if o_slide_hides then",
        "        set skipped of o_slide to false",
        "    end if",
        "end repeat",
        "",
        "  if slide_range_kind is \"all-slides\" then",
        "    set search_slide_range to all_slides",
        "  else if slide_range_kind is \"selected-slides\" then",
        "    try",
        "      set selected_slide_range to selection of active_presentation",
        "      set selected_slide_count to count of selected_slide_range",
        "      repeat with i from selected_slide_count to 1 by -1",
        "        set selected_slide to item i of selected_slide_range",
        "        set search_slide_range to search_slide_range & {selected_slide}",
        "      end repeat",
        "    end try",
        "  else if slide_range_kind is \"array-slides\" then",
        "    repeat with slide_index in slide_range_array",
        "      if slide_index ≤ all_slides_count then",
        "        set search_slide_range to search_slide_range & {item slide_index of all_slides}",
        "      end if",
        "    end repeat",
        "  end if",
        "    set results to {}",
        "    repeat with search_slide in search_slide_range",
        "        set slide_index to slide number of search_slide",
        "        if is_include_hidden_slides or {item slide_index of o_slides_hides is false} then",
        "            set results to results & slide_index",
        "        end if",
        "    end repeat",
        "",
        "    repeat with i from 1 to all_slides_count",
        "        set o_slide to item i of all_slides",
        "        set o_slide_hides to item i of o_slides_hides",
        "        set skipped of o_slide to o_slide_hides",
        "    end repeat",
        "",
        "    return results",
        "end tell",
    });
}

// The PDF export around a host's own lines, for kPdfPath.
std::string exportScript(std::string_view application, std::string_view presentation,
                         std::string_view flag, std::string_view exportLine) {
    // Expected PDF export. flag is the expression naming a slide's hidden state; it appears both
    // where that state is read and where it is set, first to false and then back to the recorded
    // value. The folder is made with mkdir -p on its quoted form before the file is opened, and
    // the export line sits in its own try so the flags are restored even when the export fails;
    // any other error closes access by file instead of by reference.
    const std::string f(flag);
    return script({
        std::string("set o_folder to ") + kPdfFolderLiteral,
        std::string("set o_file to POSIX file ") + kPdfLiteral,
        "do shell script (\"mkdir -p \" & quoted form of o_folder)",
        "try",
        "  set o_ref to (open for access o_file)",
        "  tell application \"" + std::string(application) + "\"",
        "    set active_presentation to " + std::string(presentation),
        "    set o_slides to slides of active_presentation",
        "    set o_slides_hides to {}",
        "    repeat with i from 1 to count of o_slides",
        "      set o_slide to item i of o_slides",
        "      set o_slide_hides to " + f,
        "      set o_slides_hides to o_slides_hides & {o_slide_hides}",
        "      if o_slide_hides then",
        "        set " + f + " to false",
        "      end if",
        "    end repeat",
        "    try",
        "      " + std::string(exportLine),
        "    end try",
        "    repeat with i from 1 to count of o_slides",
        "      set o_slide to item i of o_slides",
        "      set o_slide_hides to item i of o_slides_hides",
        "      set " + f + " to o_slide_hides",
        "    end repeat",
        "  end tell",
        "  close access o_ref",
        "on error",
        "  try",
        "    close access o_file",
        "  end try",
        "end try",
    });
}

// One row per host: name labels failure messages, object is the host's shared instance, and
// platform builds a fresh platform on which that host is chosen and installed.
struct Host {
    const char* name;
    const AppleScriptBase& object;
    std::function<std::unique_ptr<test::TestPlatform>()> platform;
};

// A platform where the host is chosen and installed.
std::unique_ptr<test::TestPlatform> hostPlatform(ApplicationKind kind) {
    auto platform = std::make_unique<test::TestPlatform>();
    platform->chooseHost(std::string(rawValue(kind)));
    // Only this host's application path is added, so the other host counts as not installed.
    platform->files.add(kind == ApplicationKind::keynote ? test::kKeynotePath
                                                         : test::kPowerPointPath);
    return platform;
}

std::vector<Host> hosts() {
    return {
        {"PowerPoint", PowerPoint::shared(),
         [] { return hostPlatform(ApplicationKind::powerPoint); }},
        {"Keynote", Keynote::shared(), [] { return hostPlatform(ApplicationKind::keynote); }},
    };
}

// Only numbers of at least 1 reach the script: in the last case 0 and -2 are dropped while
// 12345678901, beyond 32 bits, is kept as written. The listed numbers are written for every kind,
// so selected-slides still carries {7} and all-slides with no numbers carries {}.
TEST(SlideIndices, PowerPointScriptNamesTheKindTheHiddenChoiceAndTheListedNumbers) {
    struct Case {
        SlideRangeKind kind;
        bool hidden;
        std::vector<std::int64_t> listed;
        std::string expected;
    };
    const std::vector<Case> cases{
        {SlideRangeKind::arraySlides,
         false,
         {4, 9, 2},
         powerPointQuery("array-slides", "false", "4,9,2")},
        {SlideRangeKind::allSlides, true, {}, powerPointQuery("all-slides", "true", "")},
        {SlideRangeKind::selectedSlides,
         false,
         {7},
         powerPointQuery("selected-slides", "false", "7")},
        // Numbers below 1 name no slide; the host would fail on them.
        {SlideRangeKind::arraySlides,
         true,
         {0, 3, -2, 12345678901},
         powerPointQuery("array-slides", "true", "3,12345678901")},
    };
    for (const auto& c : cases) {
        // A fresh platform per case, so executed() holds only this call's script.
        PowerPointPlatform platform;
        // The last argument asks for sorting, which applies to the answer and leaves the script
        // text unchanged.
        PowerPoint::shared().getSlideIndices(c.kind, c.hidden, c.listed, true);
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{c.expected})
            << rawValue(c.kind);
    }
}

TEST(SlideIndices, KeynoteScriptClearsAndRestoresSkippedFlagsAroundTheQuery) {
    KeynotePlatform platform;
    // {2, 0, 5} becomes 2,5: the zero is dropped just as for PowerPoint.
    Keynote::shared().getSlideIndices(SlideRangeKind::selectedSlides, true, {2, 0, 5}, false);
    EXPECT_EQ(platform.scripts.executed(),
              std::vector<std::string>{keynoteQuery("selected-slides", "true", "2,5")});

    // Cleared so lastExecuted() can only be the second call's script; an empty number list gives
    // an empty pair of braces.
    platform.scripts.clear();
    Keynote::shared().getSlideIndices(SlideRangeKind::arraySlides, false, {}, true);
    EXPECT_EQ(platform.scripts.lastExecuted(), keynoteQuery("array-slides", "false", ""));
}

// Only a list answer without an error gives indices, and sorting keeps duplicates, so 5,3,3,1
// becomes 1,3,3,5. An empty list stays an empty vector, while an error, a record or no value at
// all gives nullopt. The same numbers, {4, 2}, are requested in every case, so the result comes
// from the answer alone.
TEST(SlideIndices, AnswerIsTheHostsListSortedOnlyWhenAsked) {
    const auto list = [](std::vector<std::int64_t> items) {
        ScriptValue::List values;
        for (const auto item : items) {
            values.push_back(ScriptValue::integer(item));
        }
        return ScriptValue::list(std::move(values));
    };
    struct Case {
        const char* what;
        ScriptOutcome outcome;
        bool sorted;
        // nullopt means the host reports no answer, unlike an empty vector, which is an answer
        // with no slides.
        std::optional<std::vector<std::int32_t>> expected;
    };
    const std::vector<Case> cases{
        {"listed order kept", ScriptOutcome{list({4, 2}), {}}, false, std::vector{4, 2}},
        {"sorted ascending", ScriptOutcome{list({5, 3, 3, 1}), {}}, true, std::vector{1, 3, 3, 5}},
        {"no presentation: empty list", ScriptOutcome{list({}), {}}, true,
         std::vector<std::int32_t>{}},
        {"script fails",
         ScriptOutcome{{}, platform::ScriptErrorInfo{{"NSAppleScriptErrorNumber", "-1728"}}}, true,
         std::nullopt},
        {"answer is a record",
         ScriptOutcome{ScriptValue::record({{"a", ScriptValue::integer(1)}}), {}}, true,
         std::nullopt},
        {"no answer", ScriptOutcome{{}, {}}, true, std::nullopt},
    };
    // Each host runs every case on its own fresh platform.
    for (const auto& host : hosts()) {
        for (const auto& c : cases) {
            auto platform = host.platform();
            // Every script gets this case's outcome, whatever its text.
            platform->scripts.answerWith([&](const std::string&) { return c.outcome; });
            EXPECT_EQ(
                host.object.getSlideIndices(SlideRangeKind::arraySlides, false, {4, 2}, c.sorted),
                c.expected)
                << host.name << ": " << c.what;
        }
    }
}

// Without a chosen host the result is an empty vector rather than nullopt, and no script is run.
TEST(SlideIndices, NothingIsSentWithoutTheChosenInstalledHost) {
    for (const auto& host : hosts()) {
        test::TestPlatform platform;  // no host chosen, nothing installed
        EXPECT_EQ(host.object.getSlideIndices(SlideRangeKind::allSlides, true, {}, true),
                  std::vector<std::int32_t>{})
            << host.name;
        EXPECT_TRUE(platform.scripts.executed().empty()) << host.name;
    }
}

// The paths reach the script escaped, and the folder is handed to the shell through quoted form so
// its spaces and quotes stay one argument. PowerPoint reads hidden from the slide show transition
// and saves as PDF; Keynote reads skipped and exports.
TEST(ExportPdf, ScriptsEscapeThePathsAndQuoteTheFolderForTheShell) {
    {
        PowerPointPlatform platform;
        PowerPoint::shared().exportPdf(kPdfPath);
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{
                      exportScript("Microsoft PowerPoint", "active presentation",
                                   "hidden of slide show transition of o_slide",
                                   "save active_presentation in o_file as save as PDF")});
    }
    {
        KeynotePlatform platform;
        Keynote::shared().exportPdf(kPdfPath);
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{
                      exportScript("Keynote", "front document", "skipped of o_slide",
                                   "export active_presentation to file o_file as PDF")});
    }
}

// Writes `bytes` at `path`, as the host would when it saves there.
void writeFile(const fs::path& path, std::string_view bytes) {
    // Truncating means writing "" leaves an existing file empty rather than unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Export counts as done only when the run reports no error and the file holds new content: an
// empty file, a file written by a run that then errored, and an older file left alone all give
// false, while a replaced older file gives true.
TEST(ExportPdf, TrueOnlyWhenTheHostWroteTheFile) {
    using Act = std::function<ScriptOutcome(const fs::path&)>;
    // A run with neither a value nor an error, which the cases below treat as a run that
    // completed.
    const ScriptOutcome ranWithNoAnswer{std::nullopt, std::nullopt};
    struct Case {
        const char* what;
        bool existedBefore;
        Act host;
        bool expected;
    };
    const std::vector<Case> cases{
        {"written", false,
         [&](const fs::path& p) {
             writeFile(p, "%PDF-1.4");
             return ranWithNoAnswer;
         },
         true},
        {"the save failed inside the script: only the empty file it opened", false,
         [&](const fs::path& p) {
             writeFile(p, "");
             return ranWithNoAnswer;
         },
         false},
        {"nothing written", false, [&](const fs::path&) { return ranWithNoAnswer; }, false},
        {"the script failed", false,
         [&](const fs::path& p) {
             writeFile(p, "%PDF-1.4");
             return ScriptOutcome{std::nullopt, platform::ScriptErrorInfo{{"n", "-50"}}};
         },
         false},
        {"an older file left as it was", true, [&](const fs::path&) { return ranWithNoAnswer; },
         false},
        {"an older file replaced", true,
         [&](const fs::path& p) {
             writeFile(p, "%PDF-1.7");
             return ranWithNoAnswer;
         },
         true},
    };
    for (const auto& host : hosts()) {
        for (const auto& c : cases) {
            // A fresh folder per case, removed at the end of the iteration, so no case sees
            // another case's file.
            QTemporaryDir folder;
            const fs::path pdf = fs::path(folder.path().toStdString()) / "deck.pdf";
            if (c.existedBefore) {
                writeFile(pdf, "%PDF-1.3");
                // The older file is dated an hour back, so a rewrite during the case is later than
                // it, and it also has different content.
                fs::last_write_time(pdf, fs::file_time_type::clock::now() - std::chrono::hours(1));
            }
            auto platform = host.platform();
            // The act runs against this case's file, the same path exportPdf is asked to write.
            platform->scripts.answerWith([&](const std::string&) { return c.host(pdf); });
            EXPECT_EQ(host.object.exportPdf(pdf.string()), c.expected)
                << host.name << ": " << c.what;
        }
    }
}

// Both conditions are needed: with both applications installed but none chosen, and with this host
// chosen but nothing installed, exportPdf returns false without running a script.
TEST(ExportPdf, FalseWithoutRunningWhenNoHostIsChosenOrItIsNotInstalled) {
    for (const auto& host : hosts()) {
        QTemporaryDir folder;
        const auto pdf = folder.path().toStdString() + "/deck.pdf";
        {
            test::TestPlatform platform;
            platform.installPowerPoint();
            platform.installKeynote();
            EXPECT_FALSE(host.object.exportPdf(pdf)) << host.name;
            EXPECT_TRUE(platform.scripts.executed().empty()) << host.name;
        }
        {
            test::TestPlatform platform;
            // Choosing by the raw value of the host's own kind makes this host the chosen one
            // while nothing is installed.
            platform.chooseHost(std::string(rawValue(host.object.kind())));
            EXPECT_FALSE(host.object.exportPdf(pdf)) << host.name;
            EXPECT_TRUE(platform.scripts.executed().empty()) << host.name;
        }
    }
}

TEST(ExportTemporaryPdf, ExportsToAFreshUuidNamedFileInThePrivateTemporaryFolder) {
    // An uppercase hex UUID in 8-4-4-4-12 groups followed by .pdf.
    const std::regex name("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.pdf");
    for (const auto& host : hosts()) {
        auto platform = host.platform();
        std::vector<std::string> written;
        // The answer stands in for the host and writes a file where the script points.
        platform->scripts.answerWith([&](const std::string& text) {
            // The host writes where the script's file line points.
            const auto begin = text.find("set o_file to POSIX file \"") + 26;
            const auto path = text.substr(begin, text.find('"', begin) - begin);
            writeFile(path, "%PDF-1.4");
            written.push_back(path);
            return ScriptOutcome{};
        });
        const auto first = host.object.exportTemporaryPdf();
        const auto second = host.object.exportTemporaryPdf();
        // One script per call, each writing the path that call returned, in call order.
        EXPECT_EQ(written, (std::vector<std::string>{first, second})) << host.name;
        EXPECT_NE(first, second) << host.name;
        for (const auto& path : {first, second}) {
            EXPECT_EQ(fs::path(path).parent_path(), platform::temporaryDirectory()) << path;
            EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), name)) << path;
            // They stay for the caller, which removes each once it is rendered.
            EXPECT_TRUE(fs::exists(path)) << path;
        }
    }
}

// A failed export does not change the answer: the path inside the temporary folder is still
// returned, nothing exists there, and exactly one script was run.
TEST(ExportTemporaryPdf, GivesThePathEvenWhenTheExportFailed) {
    for (const auto& host : hosts()) {
        auto platform = host.platform();
        platform->scripts.answerError({{"NSAppleScriptErrorNumber", "-1708"}});
        const auto path = host.object.exportTemporaryPdf();
        EXPECT_EQ(fs::path(path).parent_path(), platform::temporaryDirectory()) << host.name;
        EXPECT_FALSE(fs::exists(path)) << host.name;
        EXPECT_EQ(platform->scripts.executed().size(), 1u) << host.name;
    }
}

// Where no private temporary folder can be had (here the application's cache folder is a link),
// there is no path, the host is not asked, and the tool's rendering then fails.
TEST(ExportTemporaryPdf, WithoutAPrivateTemporaryFolderThereIsNoPathAndNoExport) {
    QTemporaryDir caches;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(caches.isValid() && elsewhere.isValid());
    // The application's cache folder orvane under the cache root is made a link to another folder.
    fs::create_directory_symlink(elsewhere.path().toStdString(),
                                 fs::path(caches.path().toStdString()) / "orvane");
    // The prior cache root is kept so it can be restored after the loop.
    const std::string previous = std::getenv("XDG_CACHE_HOME");
    ::setenv("XDG_CACHE_HOME", caches.path().toUtf8().constData(), 1);
    for (const auto& host : hosts()) {
        auto platform = host.platform();
        // An empty string stands for no path.
        EXPECT_EQ(host.object.exportTemporaryPdf(), "") << host.name;
        EXPECT_TRUE(platform->scripts.executed().empty()) << host.name;
    }
    ::setenv("XDG_CACHE_HOME", previous.c_str(), 1);
    // Nothing was created through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere.path().toStdString()));
}

// PowerPoint copies the source's slide size into the page setup of a new presentation, puts each
// picture on a blank-layout slide at 0,0 sized to the source slide master's width and height, and
// saves in Open XML format. The picture and target files are opened for access before use, and
// each close is wrapped in try.
TEST(PresentationFromImages, PowerPointScriptPlacesEachPictureOnABlankSlideAndSavesOpenXml) {
    PowerPointPlatform platform;
    PowerPoint::shared().createPresentationFromImages({kPicture1, kPicture2}, kTarget);
    EXPECT_EQ(
        platform.scripts.executed(),
        std::vector<std::string>{script({
            "tell application \"Microsoft PowerPoint\"",
            std::string("  set picture_files to ") + kPicturesLiteral,
            std::string("  set target_file to POSIX file ") + kTargetLiteral,
            "",
            "  set source_pres to active presentation",
            "  set source_slide_size to slide size of page setup of source_pres",
            "  set source_slide_master to slide master of source_pres",
            "  set source_slide_width to width of source_slide_master",
            "  set source_slide_height to height of source_slide_master",
            "",
            "  set target_pres to make presentation",
            "  tell target_pres",
            "    set slide size of page setup of it to source_slide_size",
            "    repeat with i from 1 to count of picture_files",
            "      set new_slide to make slide at end of it with properties {layout:slide layout "
            "blank}",
            "      set picture_file to item i of picture_files",
            "      set picture_file_ref to open for access picture_file",
            "      make picture at new_slide with properties {file name:picture_file, left "
            "position:0, top:0, width:source_slide_width, height:source_slide_height}",
            "      try",
            "        close access picture_file_ref",
            "      end try",
            "    end repeat",
            "    set target_file_ref to open for access target_file",
            "    save it in target_file as save as Open XML presentation",
            "    try",
            "      close access target_file_ref",
            "    end try",
            "  end tell",
            "end tell",
        })});
}

// Keynote makes the new document with the front document's width and height, adds one slide per
// picture with the image at {0, 0} filling it, then deletes slide 1, which precedes all the
// picture slides, and saves to the target.
TEST(PresentationFromImages, KeynoteScriptMakesADocumentOfTheFrontOnesSizeAndDropsItsFirstSlide) {
    KeynotePlatform platform;
    Keynote::shared().createPresentationFromImages({kPicture1, kPicture2}, kTarget);
    EXPECT_EQ(platform.scripts.executed(),
              std::vector<std::string>{script({
                  "tell application \"Keynote\"",
                  std::string("  set picture_files to ") + kPicturesLiteral,
                  std::string("  set target_file to POSIX file ") + kTargetLiteral,
                  "",
                  "  set source_pres to front document",
                  "  set source_slide_width to width of source_pres",
                  "  set source_slide_height to height of source_pres",
                  "",
                  "  set props to {width:source_slide_width, height:source_slide_height}",
                  "  set target_pres to make new document with properties props",
                  "  tell target_pres",
                  "    repeat with i from 1 to count of picture_files",
                  "      set picture_file to item i of picture_files",
                  "      set new_slide to make new slide",
                  "      tell new_slide",
                  "          make new image with properties {file:picture_file, "
                  "width:source_slide_width, height:source_slide_height, position:{0, 0}}",
                  "      end tell",
                  "    end repeat",
                  "    delete slide 1",
                  "    save target_pres in target_file",
                  "  end tell",
                  "end tell",
              })});
}

TEST(PresentationFromImages, EmptyPictureListGivesAnEmptyScriptList) {
    PowerPointPlatform platform;
    PowerPoint::shared().createPresentationFromImages({}, "/tmp/x.pptx");
    // An empty picture list is still written, as {}, on its own line with the two-space indent.
    EXPECT_NE(platform.scripts.lastExecuted().find("\n  set picture_files to {}\n"),
              std::string::npos);
}

// The result is true when the run wrote the target without error, and false on a run error or when
// no host is chosen, the latter without running anything.
TEST(PresentationFromImages, TrueOnlyWhenThePresentationWasWritten) {
    for (const auto& host : hosts()) {
        QTemporaryDir folder;
        // A path that the unescaped script could not even have held.
        const auto target = folder.path().toStdString() + "/out \"v2\"\\deck";
        {
            auto platform = host.platform();
            platform->scripts.answerWith([&](const std::string&) {
                // Writing the target stands in for the host saving it.
                writeFile(target, "PK");
                return ScriptOutcome{};
            });
            EXPECT_TRUE(host.object.createPresentationFromImages({kPicture1}, target)) << host.name;
        }
        // Removed so the error case cannot pass on the file the first case left behind.
        fs::remove(target);
        {
            auto platform = host.platform();
            platform->scripts.answerError({{"NSAppleScriptErrorNumber", "-2753"}});
            EXPECT_FALSE(host.object.createPresentationFromImages({kPicture1}, target))
                << host.name;
        }
        {
            test::TestPlatform platform;  // no host chosen: the runner declines
            EXPECT_FALSE(host.object.createPresentationFromImages({kPicture1}, target))
                << host.name;
            EXPECT_TRUE(platform.scripts.executed().empty()) << host.name;
        }
    }
}

}  // namespace
}  // namespace orvane
