/*
 * Drives Keynote by building AppleScript text with ScriptLines and running it, where an answer of
 * the exact text "true" means success. One instance, made on the first call to shared(), serves
 * every caller. The slide and shape inserts share moveFirstSlideOf. It and the picture insert
 * share runInsert, which turns the path into an alias and tries lines inside the front document,
 * otherwise running lines that make a new document. The picture insert measures the file locally
 * first, so a file that is not a readable picture never reaches Keynote.
 */
#include "host/Keynote.h"

#include "host/AppleScript.h"
#include "host/ImagePixelSize.h"
#include "host/PowerPointFile.h"
#include "host/ScriptAnswer.h"
#include "host/ScriptLines.h"
#include "platform/ScriptText.h"
#include "platform/Services.h"

namespace orvane {

namespace {

// A Keynote insert of the file, whose alias is in file_ref: the `front` lines inside a tell of the
// front document, or, should they fail, the `fallback` lines, which make a new document for it.
// Whether either ran to its end.
bool runInsert(const std::string& file, const std::string& front, const std::string& fallback) {
    // The alias line comes before both try blocks, so a path that names no file stops the script
    // before Keynote is told anything. An error in the front lines starts the fallback, and an
    // error in the fallback is swallowed, leaving did_insert false.
    ScriptLines script;
    script << "set file_posix_path to " + platform::appleScriptString(file)
           << "set file_ref to (POSIX file file_posix_path) as alias"
           << ScriptLines::tellApplication("Keynote")
           << "activate"
           // Set only once the file is in, so the answer says whether it is.
           << "set did_insert to false"
           << "try"
           << "tell the front document" << front << "end tell"
           << "set did_insert to true"
           << "on error errorMessage number errorNumber"
           << "try" << fallback << "set did_insert to true"
           << "end try"
           << "end try"
           << "return did_insert"
           << "end tell";
    // Only the exact text "true" counts; any other answer is false.
    return AppleScript::executeToString(script.text()) == "true";
}

}  // namespace

Keynote::Keynote() : AppleScriptBase(ApplicationKind::keynote, "Keynote") {}

const Keynote& Keynote::shared() {
    // Built once, on first use; C++ makes concurrent first calls wait for that one construction.
    static const Keynote instance;
    return instance;
}

bool Keynote::isInstalled() {
    // Only that fixed folder is checked, so a copy elsewhere reports false, and no script runs.
    return platform::fileProbe().exists("/Applications/" + shared().name() + ".app");
}

std::string Keynote::getName() const {
    return applicationProperty("name");
}

std::string Keynote::getVersion() const {
    return applicationProperty("version");
}

std::string Keynote::getType() const {
    return name();
}

void Keynote::autoLayout(QWindow* window, double top, bool useDefaultTop) const {
    // Each Keynote window gets the same bounds, from the left edge to window_width and the full
    // screen_height; these lines use both names without setting them.
    placeAndTile(window, top, useDefaultTop,
                 {"repeat with o_window in windows",
                  "set bounds of o_window to {0, 0, window_width, screen_height}", "end repeat"});
}

QRectF Keynote::getWindowRect() const {
    return windowBounds("front window");
}

void Keynote::setWindowRect(double x, double y, double width, double height) const {
    setWindowBounds("front window", x, y, width, height);
}

bool Keynote::hasOpenPresentation() const {
    return presentationExists("front document");
}

std::optional<QSizeF> Keynote::getSlideSize() const {
    ScriptLines script;
    // With no front document the bare return gives no value, so there is no width and height pair
    // for runForSize to read.
    script << tellLine() << "set o_pres to front document"
           << "if o_pres is missing value then"
           << "return"
           << "end if"
           << "set slide_width to width of o_pres"
           << "set slide_height to height of o_pres"
           << "return {slide_width, slide_height}"
           << "end tell";
    return runForSize(script.text());
}

bool Keynote::openAsNewPresentation(const std::string& file) const {
    ScriptLines script;
    // The new document starts with a slide of its own. The file's slides are moved after it and
    // slide 1 is then deleted, so a 5-slide file gives 6 slides, then 5. The activate line sits
    // after the try, so Keynote comes forward even when the move failed.
    script << tellLine()
           // Set only once the slides have moved, so the answer says whether they did.
           << "set did_open to false"
           << "try"
           << "set file_posix_path to " + platform::appleScriptString(file)
           << "set file_ref to (POSIX file file_posix_path) as alias"
           << "set source_document to open the file_ref"
           << "set source_width to the width of source_document"
           << "set source_height to the height of source_document"
           << "set new_document to make new document with properties {width:source_width, "
              "height:source_height}"
           << "set source_slides to the slides of source_document"
           << "set slide_count to the count of source_slides"
           << "repeat slide_count times"
           << "tell new_document"
           << "set source_slide to the item 1 of source_slides"
           << "move the source_slide to the (end of the slides)"
           << "end tell"
           << "end repeat"
           << "tell new_document"
           << "delete slide 1"
           << "end tell"
           << "close the source_document without saving"
           << "set did_open to true"
           << "on error errorMessage number errorNumber"
           << "if errorNumber is not -128 then"
           << "display alert errorNumber message errorMessage"
           << "end if"
           << "end try"
           << "activate"
           << "return did_open"
           << "end tell";
    return AppleScript::executeToString(script.text()) == "true";
}

bool Keynote::insertSlidesFromFile(const std::string& file, bool) const {
    if (!isPowerPointFile(file)) {
        return false;
    }
    return moveFirstSlideOf(file);
}

bool Keynote::insertShapeFromFile(const std::string& file) const {
    return moveFirstSlideOf(file);
}

// The front lines move the file's first slide into a new slide made after the current one. The
// fallback uses the new document's first slide as the anchor and then deletes it. Both use
// file_ref, which runInsert sets before its tell.
bool Keynote::moveFirstSlideOf(const std::string& file) const {
    ScriptLines front;
    front << "set current_slide to the current slide"
          << "set source_document to open the file_ref"
          << "set source_slide to the item 1 of slides of source_document"
          << "move source_slide to make new slide at after the current_slide"
          << "close source_document without saving";
    ScriptLines fallback;
    fallback << "set new_document to make new document"
             << "set new_slides to the slides of new_document"
             << "set new_slide to the item 1 of new_slides"
             << "set source_document to open the file_ref"
             << "set source_slide to the item 1 of slides of source_document"
             << "move source_slide to make new slide at after the new_slide"
             << "close source_document without saving"
             << "tell new_document"
             << "delete slide 1"
             << "end tell";
    return runInsert(file, front.text(), fallback.text());
}

bool Keynote::insertPictureFromFile(const std::string& file) const {
    const QSizeF size = imagePixelSize(file);
    // imagePixelSize leaves an unreadable side at 0, so a text file, giving (0, 0), returns false
    // here before Keynote is activated.
    if (size.width() == 0 || size.height() == 0) {
        return false;
    }
    ScriptLines front;
    front << "tell current slide"
          << "set this_image to make new image with properties {file:file_ref}"
          << "set locked of this_image to false"
          << "end tell";
    // Unlike the slide move, this fallback keeps the new document's first slide and puts the image
    // on it.
    ScriptLines fallback;
    fallback << "set new_document to make new document"
             << "set source_slides to the slides of new_document"
             << "set new_slide to the item 1 of source_slides"
             << "tell new_slide"
             << "set this_image to make new image with properties {file:file_ref}"
             << "set locked of this_image to false"
             << "end tell";
    return runInsert(file, front.text(), fallback.text());
}

}  // namespace orvane
