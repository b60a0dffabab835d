/*
 * Checks the AppleScript that the PowerPoint and Keynote host objects send to insert slides,
 * shapes and pictures, and the bool each insert returns. Golden scripts are assembled from line
 * vectors with the PowerPointGoldens helpers and compared with what the fake platform executed.
 * Each case queues an answer so that the insert's result can be checked against it. Gate tests
 * show that a wrong deck type, a missing file, a non-picture or no host fails before any script is
 * sent, and imagePixelSize is checked on real picture and non-picture files.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

#include "PowerPointGoldens.h"
#include "host/ImagePixelSize.h"
#include "host/Keynote.h"
#include "host/NoneApplication.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::joined;
using test::KeynotePlatform;
using test::PowerPointPlatform;

// Opening line of every PowerPoint golden here; the shape and picture scripts put the shared
// handler text before it.
const std::string kTell = "tell application \"Microsoft PowerPoint\"";

// openPresentationScript's lines with the first prefix, for a file in /tmp/dl.
std::vector<std::string> openLines(const std::string& pathLiteral, const std::string& nameLiteral,
                                   const std::string& fileRef) {
    // These lines open the file for access under fileRef, open it as an alias, then look the
    // presentation up by name or full name and raise an error when none is found. substr(1) drops
    // the literal's opening quote so the message reuses its closing one: "Deck.pptx" yields error
    // "fail to open file: Deck.pptx".
    return {
        "set oimgte_file to POSIX file " + pathLiteral,
        "set " + fileRef + " to open for access oimgte_file",
        "open oimgte_file as alias",
        "set oimgte_preses to presentations whose name is " + nameLiteral + " or full name is " +
            nameLiteral,
        "if oimgte_preses is missing value then",
        "error \"fail to open file: " + nameLiteral.substr(1),
        "end if",
        "set source_pres to first item of oimgte_preses",
    };
}

// This is the expected slide insert: two handlers, then the target slide is settled, the source
// opened, and every shape of its first slide scaled, placed, copied and pasted onto the target
// slide. did_insert turns true only if the repeat finishes inside the try; the source is closed
// and its file access released either way, and did_insert is returned.
std::string slideInsertScript(const std::vector<std::string>& open, bool autoNewSlide) {
    // calculate_percent takes the least of both margins and min_percent. With both margins at
    // least 0.02, the least is the value itself and 0.5 centres the shape in its box. With left
    // 0.01 and right 0.5, the least is value1, so 0 keeps the shape at the left. Otherwise 1 keeps
    // it at the right.
    std::vector<std::string> lines{
        "on get_minimum(value1, value2)",
        "if value1 < value2 then",
        "return value1",
        "else",
        "return value2",
        "end if",
        "end get_minimum",
        "on calculate_percent(value1, value2, value)",
        "set value_min to my get_minimum(my get_minimum(value1, value2), value)",
        "if value_min = value then",
        "return 0.5",
        "else",
        "if value_min = value1 then",
        "return 0",
        "else",
        "return 1",
        "end if",
        "end if",
        "end calculate_percent",
        kTell,
    };
    // Shared golden lines from PowerPointGoldens, spliced in with this script's variable names.
    test::append(lines, test::activePresentationLines("active_pres", "active_window"));
    test::append(lines, {
                            "set target_pres_name to name of active_pres",
                            "set target_pres_full_name to full name of active_pres",
                            "set target_window_name to name of active_window",
                        });
    test::append(lines, test::activeSlideLines("active_window", "active_slide"));
    // With no active slide, a title-only slide is made at the end in both modes; autoNewSlide only
    // decides, when an active slide exists, between a new slide right after it and the active
    // slide itself.
    test::append(lines, {
                            "if active_slide is missing value then",
                            "set target_slide to make slide at end of presentation of "
                            "active_window with properties {layout:slide layout title only}",
                            "else",
                            autoNewSlide ? "set target_slide to make slide at after slide (slide "
                                           "index of active_slide) of presentation of "
                                           "active_window with properties {layout:slide layout "
                                           "title only}"
                                         : "set target_slide to active_slide",
                            "end if",
                            "set target_slide_index to (slide index of target_slide)",
                            "set target_slide_master to slide master of target_slide",
                            "set target_slide_width to width of target_slide_master",
                            "set target_slide_height to height of target_slide_master",
                        });
    // The source is opened only after the target slide and its master size have been read.
    test::append(lines, open);
    // The target window is found again among the document windows by window name, presentation
    // name and full name, and the script raises an error when it is gone. Each shape keeps its
    // place as fractions of the source slide. With the aspect ratio locked, the height is fitted
    // when the target slide is relatively wider than the source, and the width otherwise. The
    // offset from calculate_percent then spreads the leftover space.
    test::append(
        lines,
        {
            "set source_slide to first slide of source_pres",
            "set source_slide_master to slide master of source_slide",
            "set source_slide_width to width of source_slide_master",
            "set source_slide_height to height of source_slide_master",
            "set source_shape_range to shapes of source_slide",
            "set target_window to missing value",
            "set document_windows to document windows",
            "repeat with temp_window in document_windows",
            "set temp_pres to presentation of temp_window",
            "if name of temp_window is target_window_name and name of temp_pres is "
            "target_pres_name and full name of temp_pres is target_pres_full_name then",
            "set target_window to temp_window",
            "exit repeat",
            "end if",
            "end repeat",
            "if target_window is missing value then",
            R"(error "fail to get target window")",
            "end if",
            "set target_view to view of target_window",
            "set min_percent to 0.02",
            "set did_insert to false",
            "try",
            "repeat with source_shape in source_shape_range",
            "set source_shape_left to left position of source_shape",
            "set source_shape_top to top of source_shape",
            "set source_shape_width to width of source_shape",
            "set source_shape_height to height of source_shape",
            "set left_percent to source_shape_left / source_slide_width",
            "set top_percent to source_shape_top / source_slide_height",
            "set width_percent to source_shape_width / source_slide_width",
            "set height_percent to source_shape_height / source_slide_height",
            "set right_percent to 1 - left_percent - width_percent",
            "set bottom_percent to 1 - top_percent - height_percent",
            "set lock aspect ratio of source_shape to true",
            "set target_left to target_slide_width * left_percent",
            "set target_top to target_slide_height * top_percent",
            "set target_width to target_slide_width * width_percent",
            "set target_height to target_slide_height * height_percent",
            "if target_slide_width / target_slide_height > source_slide_width / "
            "source_slide_height then",
            "set height of source_shape to target_height",
            "else",
            "set width of source_shape to target_width",
            "end if",
            "set left_offset_percent to my calculate_percent(left_percent, right_percent, "
            "min_percent)",
            "set top_offset_percent to my calculate_percent(top_percent, bottom_percent, "
            "min_percent)",
            "set left position of source_shape to target_left + (target_width - (width of "
            "source_shape)) * left_offset_percent",
            "set top of source_shape to target_top + (target_height - (height of source_shape)) * "
            "top_offset_percent",
            "copy shape source_shape",
            "activate target_window",
            "go to slide target_view number target_slide_index",
            "paste object target_view",
            "end repeat",
            "set did_insert to true",
            "on error",
            "end try",
            "close source_pres",
            "try",
            "close access source_file_ref",
            "end try",
            "return did_insert",
            "end tell",
        });
    return joined(lines);
}

// The hostile case checks escaping in both the path and name literals: the expected text escapes
// the quote and backslash with a backslash and leaves the newline raw. The file is added because
// the slide gate refuses a missing one, and the true answer makes the insert return true.
TEST(InsertFiles, PowerPointSlideInsertClosesTheSourceOnceAndSaysWhetherItRan) {
    struct Case {
        const char* name;
        std::string file;
        bool autoNewSlide;
        std::vector<std::string> open;
    };
    const std::vector<Case> cases{
        {"current slide", "/tmp/dl/Deck.pptx", false,
         openLines("\"/tmp/dl/Deck.pptx\"", "\"Deck.pptx\"", "source_file_ref")},
        {"new slide after it", "/tmp/dl/Deck.pptx", true,
         openLines("\"/tmp/dl/Deck.pptx\"", "\"Deck.pptx\"", "source_file_ref")},
        {"hostile path", std::string("/tmp/dl/") + test::kHostileText + ".ppt", false,
         openLines("\"/tmp/dl/a\\\"b\\\\c\nd.ppt\"", "\"a\\\"b\\\\c\nd.ppt\"", "source_file_ref")},
    };
    for (const auto& c : cases) {
        PowerPointPlatform platform;
        platform.files.add(c.file);
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(PowerPoint::shared().insertSlidesFromFile(c.file, c.autoNewSlide)) << c.name;
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{slideInsertScript(c.open, c.autoNewSlide)})
            << c.name;
    }
}

// What an insert whose script ran answers for each outcome of the script.
void expectAnswersFollowTheScript(const std::function<bool()>& insert,
                                  test::TestPlatform& platform) {
    // Scripts are cleared before each case so the size check counts only this call's script. Only
    // a boolean true means inserted; false, an error or a missing value all give false, and the
    // script is still sent exactly once.
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        bool inserted;
    };
    const std::vector<Case> cases{
        {"ran to its end", ScriptValue::boolean(true), true},
        {"copying failed", ScriptValue::boolean(false), false},
        {"script failed", std::nullopt, false},
        {"nothing answered", ScriptValue::missing(), false},
    };
    for (const auto& c : cases) {
        platform.scripts.clear();
        // The conditional is used only for its effect: it queues either the answer or a failure.
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-2700"}});
        EXPECT_EQ(insert(), c.inserted) << c.name;
        EXPECT_EQ(platform.scripts.executed().size(), 1u) << c.name;
    }
}

// Picture inserts need a real image on disk, so a 4 by 2 PNG is written; the deck path only has to
// exist among the fake files. Each insert listed goes through the same four outcomes on one
// platform.
TEST(InsertFiles, EveryInsertAnswersWhetherItsScriptSucceeded) {
    QTemporaryDir folder;
    const std::string picture = folder.filePath("p.png").toStdString();
    ASSERT_TRUE(QImage(4, 2, QImage::Format_RGB32).save(QString::fromStdString(picture)));
    const std::string deck = "/tmp/dl/Deck.pptx";
    {
        PowerPointPlatform platform;
        platform.files.add(deck);
        const auto& host = PowerPoint::shared();
        expectAnswersFollowTheScript([&] { return host.insertSlidesFromFile(deck, false); },
                                     platform);
        expectAnswersFollowTheScript([&] { return host.insertShapeFromFile(deck); }, platform);
        expectAnswersFollowTheScript([&] { return host.insertPictureFromFile(picture); }, platform);
        expectAnswersFollowTheScript(
            [&] {
                return host.addPicture({{}, picture, 0, 0, 0, 0});
            },
            platform);
        expectAnswersFollowTheScript([&] { return host.replacePicture(picture); }, platform);
    }
    {
        KeynotePlatform platform;
        platform.files.add(deck);
        const auto& host = Keynote::shared();
        expectAnswersFollowTheScript([&] { return host.insertSlidesFromFile(deck, true); },
                                     platform);
        expectAnswersFollowTheScript([&] { return host.insertShapeFromFile(deck); }, platform);
        expectAnswersFollowTheScript([&] { return host.insertPictureFromFile(picture); }, platform);
    }
}

// Both hosts are installed, both decks are present and a true answer is queued, so each false can
// only come from the gate, and the empty executed list shows it stopped before any script. The
// text file is named .png, so the picture gate goes by content, not extension; both hosts refuse a
// .key deck for slides.
TEST(InsertFiles, AnInsertWhoseGateFailsSendsNoScript) {
    QTemporaryDir folder;
    const std::string notPicture = folder.filePath("notes.png").toStdString();
    QFile file(QString::fromStdString(notPicture));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    struct Case {
        const char* name;
        std::function<bool()> insert;
    };
    const std::vector<Case> cases{
        {"PowerPoint slides from a Keynote file",
         [] { return PowerPoint::shared().insertSlidesFromFile("/tmp/dl/Deck.key", false); }},
        {"PowerPoint slides from a missing file",
         [] { return PowerPoint::shared().insertSlidesFromFile("/tmp/dl/Gone.pptx", true); }},
        {"Keynote slides from a Keynote file",
         [] { return Keynote::shared().insertSlidesFromFile("/tmp/dl/Deck.key", false); }},
        {"PowerPoint picture that is not one",
         [&] { return PowerPoint::shared().insertPictureFromFile(notPicture); }},
        {"PowerPoint picture that is missing",
         [] { return PowerPoint::shared().insertPictureFromFile("/tmp/dl/gone.png"); }},
        {"page picture that is not one",
         [&] {
             return PowerPoint::shared().addPicture({{}, notPicture, 1, 2, 3, 4});
         }},
        {"page replacement picture that is not one",
         [&] { return PowerPoint::shared().replacePicture(notPicture); }},
        {"Keynote picture that is not one",
         [&] { return Keynote::shared().insertPictureFromFile(notPicture); }},
        {"no host",
         [] { return NoneApplication::shared().insertSlidesFromFile("/tmp/dl/Deck.pptx", true); }},
    };
    // A fresh platform for each case keeps one case's recorded scripts out of the next.
    for (const auto& c : cases) {
        test::TestPlatform platform;
        platform.chooseHost("powerPoint");
        platform.installPowerPoint();
        platform.installKeynote();
        platform.files.add("/tmp/dl/Deck.key");
        platform.files.add("/tmp/dl/Deck.pptx");
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_FALSE(c.insert()) << c.name;
        EXPECT_TRUE(platform.scripts.executed().empty()) << c.name;
    }
}

// Replace mode needs exactly one selected shape of auto or free form type. Its format is picked
// up, the shape is deleted, the pasted copy is stretched into its old rect by get_stretch_rect,
// and the format is applied. Otherwise the paste is centred on the slide both ways with its aspect
// ratio locked. The source is closed and its file access released before the target is touched.
TEST(InsertFiles, PowerPointShapeInsertReplacesOneSelectedShapeOrPastesInTheMiddle) {
    const auto expected = [](const std::vector<std::string>& open) {
        std::vector<std::string> lines{kTell};
        test::append(lines, test::activePresentationLines("target_pres", "target_window"));
        test::append(lines, open);
        test::append(lines, {
                                "tell source_pres",
                                "set original_shape to first shape of first slide of it",
                                "copy shape original_shape",
                                "close",
                                "end tell",
                                "try",
                                "close access file_ref",
                                "end try",
                                "tell target_pres",
                            });
        test::append(lines, test::activeSlideLines("target_window", "o_active_slide"));
        test::append(
            lines,
            {
                "if o_active_slide is missing value then",
                "set target_slide to make slide at end of presentation of target_window with "
                "properties {layout:slide layout title only}",
                "else",
                "set target_slide to o_active_slide",
                "",
                "end if",
                "set target_window to first document window",
                "set original_shape_range to shape range of selection of target_window",
                "set original_shape_range_count to count of shapes of original_shape_range",
                "set is_replace_mode to false",
                "if original_shape_range_count = 1 then",
                "set original_shape to first shape of original_shape_range",
                "set original_shape_type to shape type of original_shape",
                "if original_shape_type is shape type auto or original_shape_type is shape type "
                "free form then",
                "set is_replace_mode to true",
                "pick up original_shape",
                "set original_shape_left to left position of original_shape",
                "set original_shape_top to top of original_shape",
                "set original_shape_width to width of original_shape",
                "set original_shape_height to height of original_shape",
                "delete original_shape",
                "paste object view of target_window",
                "set target_shape to first shape of shape range of selection of target_window",
                "set target_shape_width to width of target_shape",
                "set target_shape_height to height of target_shape",
                "set {target_left, target_top, target_width, target_height} to my "
                "get_stretch_rect({target_shape_width, target_shape_height}, "
                "{original_shape_left, original_shape_top, original_shape_width, "
                "original_shape_height}, 6)",
                "set left position of target_shape to target_left",
                "set top of target_shape to target_top",
                "set width of target_shape to target_width",
                "set height of target_shape to target_height",
                "apply target_shape",
                "end if",
                "end if",
                "if not is_replace_mode then",
                "paste object view of target_window",
                "set target_shape_range to shape range of selection of target_window",
                "align target_shape_range align type align centers with relative to slide",
                "align target_shape_range align type align middles with relative to slide",
                "set target_shape to first shape of target_shape_range",
                "set lock aspect ratio of target_shape to true",
                "copy shape target_shape",
                "end if",
                "end tell",
                "return true",
                "end tell",
            });
        // The shared handler text goes ahead of the tell block, joined by a newline.
        return test::kStretchHandlers + "\n" + joined(lines);
    };
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/tmp/dl/Arrow.pptx",
         expected(openLines("\"/tmp/dl/Arrow.pptx\"", "\"Arrow.pptx\"", "file_ref"))},
        {std::string("/tmp/dl/") + test::kHostileText,
         expected(openLines("\"/tmp/dl/a\\\"b\\\\c\nd\"", "\"a\\\"b\\\\c\nd\"", "file_ref"))},
    };
    // No file is added to the fake, yet the script runs, so this shape insert sends its script
    // without the file being present. The script ends with return true, so the result here follows
    // the queued answer.
    for (const auto& [file, script] : cases) {
        PowerPointPlatform platform;
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(PowerPoint::shared().insertShapeFromFile(file)) << file;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{script}) << file;
    }
}

// image_width and image_height are the picture's own pixel size, which matches the 1000 by 500 PNG
// the test writes. A single selected auto or free form shape takes the picture through user
// picture. Otherwise a new picture is made on the active slide, stretched into the whole slide
// rect.
std::string pictureScript(const std::string& pathLiteral) {
    std::vector<std::string> lines{
        kTell,
        "set o_file to POSIX file " + pathLiteral,
        "set image_width to 1000.0",
        "set image_height to 500.0",
    };
    test::append(lines, test::activePresentationLines("o_presentation", "o_window"));
    test::append(lines, test::activeSlideLines("o_window", "o_slide"));
    test::append(lines,
                 {
                     "set is_replace_mode to false",
                     "set original_shape_range to shape range of selection of o_window",
                     "set original_shape_range_count to count of shapes of original_shape_range",
                     "if original_shape_range_count = 1 then",
                     "set original_shape to first shape of original_shape_range",
                     "set original_shape_type to shape type of original_shape",
                     "if original_shape_type is shape type auto or original_shape_type is shape "
                     "type free form then",
                     "set is_replace_mode to true",
                     "set original_shape_width to width of original_shape",
                     "set original_shape_height to height of original_shape",
                     "user picture original_shape picture file o_file",
                     "end if",
                     "end if",
                     "if not is_replace_mode then",
                     "set o_slide_master to slide master of o_slide",
                     "set slide_width to width of o_slide_master",
                     "set slide_height to height of o_slide_master",
                     "set {target_left, target_top, target_width, target_height} to my "
                     "get_stretch_rect({image_width, image_height}, {0, 0, slide_width, "
                     "slide_height}, 2)",
                     "make new picture at o_slide with properties {file name:o_file, left "
                     "position:target_left, top:target_top, width:target_width, "
                     "height:target_height, lock aspect ratio:true}",
                     "end if",
                     "return true",
                     "end tell",
                 });
    return test::kStretchHandlers + "\n" + joined(lines);
}

// All three operations send the very same script, so the coordinates and extra fields given to
// addPicture do not appear in it. The folder path must hold no quote, so that only the file name
// needs escaping in the expected literal.
TEST(InsertFiles, PowerPointPictureScriptForTheThreeOperations) {
    QTemporaryDir folder;
    const QString dir = folder.path();
    ASSERT_EQ(dir.indexOf('"'), -1);
    struct Case {
        const char* name;
        std::string fileName;
        std::string nameInLiteral;
    };
    const std::vector<Case> cases{
        {"ordinary name", "Photo 1.png", "Photo 1.png"},
        {"hostile name", std::string(test::kHostileText) + ".png", "a\\\"b\\\\c\nd.png"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.toStdString() + "/" + c.fileName;
        ASSERT_TRUE(
            QImage(1000, 500, QImage::Format_RGB32).save(QString::fromStdString(path), "PNG"));
        const std::string expected =
            pictureScript("\"" + dir.toStdString() + "/" + c.nameInLiteral + "\"");
        PowerPointPlatform platform;
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(PowerPoint::shared().insertPictureFromFile(path)) << c.name;
        PowerPoint::shared().addPicture({{std::nullopt, 9}, path, 1, 2, 3, 4});
        PowerPoint::shared().replacePicture(path);
        EXPECT_EQ(platform.scripts.executed(),
                  (std::vector<std::string>{expected, expected, expected}))
            << c.name;
    }
}

// Keynote inserts share one frame: the path becomes an alias, the action is tried on the front
// document, and on any error a new document is made and the fallback runs there. did_insert is set
// true after whichever branch finishes; if the fallback fails too, the inner try swallows it and
// false is returned.
std::string keynoteScript(const std::string& pathLiteral, const std::vector<std::string>& front,
                          const std::vector<std::string>& fallback) {
    std::vector<std::string> lines{
        "set file_posix_path to " + pathLiteral,
        "set file_ref to (POSIX file file_posix_path) as alias",
        "tell application \"Keynote\"",
        "activate",
        "set did_insert to false",
        "try",
        "tell the front document",
    };
    test::append(lines, front);
    test::append(lines, {"end tell", "set did_insert to true",
                         "on error errorMessage number "
                         "errorNumber",
                         "try", "set new_document to make new document"});
    test::append(lines, fallback);
    test::append(lines,
                 {"set did_insert to true", "end try", "end try", "return did_insert", "end tell"});
    return joined(lines);
}

// In both branches, the first slide of the opened file is moved in after a slide and the source is
// closed unsaved. In the fallback, the move goes after the new document's first slide, and slide 1
// of that document is then deleted.
std::string keynoteSlideScript(const std::string& pathLiteral) {
    return keynoteScript(pathLiteral,
                         {
                             "set current_slide to the current slide",
                             "set source_document to open the file_ref",
                             "set source_slide to the item 1 of slides of source_document",
                             "move source_slide to make new slide at after the current_slide",
                             "close source_document without saving",
                         },
                         {
                             "set new_slides to the slides of new_document",
                             "set new_slide to the item 1 of new_slides",
                             "set source_document to open the file_ref",
                             "set source_slide to the item 1 of slides of source_document",
                             "move source_slide to make new slide at after the new_slide",
                             "close source_document without saving",
                             "tell new_document",
                             "delete slide 1",
                             "end tell",
                         });
}

// One true answer is queued for each of the two inserts that run.
TEST(InsertFiles, KeynoteMovesTheFirstSlideInAfterTheCurrentOne) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/tmp/dl/Deck.pptx", keynoteSlideScript("\"/tmp/dl/Deck.pptx\"")},
        {std::string("/tmp/dl/") + test::kHostileText + ".pptx",
         keynoteSlideScript("\"/tmp/dl/a\\\"b\\\\c\nd.pptx\"")},
    };
    for (const auto& [file, expected] : cases) {
        KeynotePlatform platform;
        platform.files.add(file);
        platform.scripts.answer(ScriptValue::boolean(true));
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(Keynote::shared().insertSlidesFromFile(file, false)) << file;
        // The shape insert is the same move, and takes any file.
        EXPECT_TRUE(Keynote::shared().insertShapeFromFile(file)) << file;
        EXPECT_EQ(platform.scripts.executed(), (std::vector<std::string>{expected, expected}))
            << file;
    }
}

// The picture is made inside the current slide's tell block and unlocked; the fallback puts it on
// the new document's first slide. No pixel size appears in this script, but the file must still be
// a real picture to pass the gate.
TEST(InsertFiles, KeynotePictureGoesOnTheCurrentSlide) {
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Logo.png", "Logo.png"},
        {std::string(test::kHostileText) + ".png", "a\\\"b\\\\c\nd.png"},
    };
    for (const auto& [name, nameInLiteral] : cases) {
        const std::string path = dir + "/" + name;
        ASSERT_TRUE(QImage(3, 5, QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG"));
        KeynotePlatform platform;
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_TRUE(Keynote::shared().insertPictureFromFile(path)) << name;
        EXPECT_EQ(platform.scripts.executed(),
                  std::vector<std::string>{keynoteScript(
                      "\"" + dir + "/" + nameInLiteral + "\"",
                      {
                          "tell current slide",
                          "set this_image to make new image with properties {file:file_ref}",
                          "set locked of this_image to false",
                          "end tell",
                      },
                      {
                          "set source_slides to the slides of new_document",
                          "set new_slide to the item 1 of source_slides",
                          "tell new_slide",
                          "set this_image to make new image with properties {file:file_ref}",
                          "set locked of this_image to false",
                          "end tell",
                      })})
            << name;
    }
}

// The size comes from the file's content: a PNG and a JPEG give their pixel dimensions, while a
// text file named .png and a missing file both give 0 by 0.
TEST(InsertFiles, ImagePixelSizeReadsThePicturesOwnSize) {
    QTemporaryDir folder;
    const QString png = folder.filePath("a.png");
    const QString jpeg = folder.filePath("b.jpg");
    const QString text = folder.filePath("c.png");
    ASSERT_TRUE(QImage(1920, 1080, QImage::Format_RGB32).save(png));
    ASSERT_TRUE(QImage(7, 3, QImage::Format_RGB32).save(jpeg, "JPEG"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    EXPECT_EQ(imagePixelSize(png.toStdString()), QSizeF(1920, 1080));
    EXPECT_EQ(imagePixelSize(jpeg.toStdString()), QSizeF(7, 3));
    EXPECT_EQ(imagePixelSize(text.toStdString()), QSizeF(0, 0));
    EXPECT_EQ(imagePixelSize(folder.filePath("missing.png").toStdString()), QSizeF(0, 0));
}

}  // namespace
}  // namespace orvane
