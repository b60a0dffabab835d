/*
 * Drives Microsoft PowerPoint through AppleScript: each operation builds a script with
 * ScriptLines, usually opening with tellLine(), and runs it through AppleScript, answering the
 * script's result or a fixed default when it gives none. Paths go into scripts as POSIX file
 * values quoted by appleScriptString, while variable names are spliced in as they are, some built
 * on randomPrefix(). activePresentationScript and openPresentationScript return bare lines that
 * callers place inside their own tell block. versionYear turns a dotted version text into a
 * release year.
 */
#include "host/PowerPoint.h"

#include <QRegularExpression>
#include <QVersionNumber>

#include "host/AppleScript.h"
#include "host/ScriptLines.h"
#include "platform/Log.h"
#include "platform/ScriptText.h"
#include "platform/Services.h"

namespace orvane {

namespace {

using platform::appleScriptString;

// The last path component of a POSIX path, trailing slashes ignored.
std::string lastPathComponent(std::string_view path) {
    // Trailing slashes go, but a lone "/" stays, so "/a/b//" becomes "/a/b" and answers "b", while
    // "/" answers "/".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    // Without a slash the whole path is the component; an empty path answers the empty string.
    return std::string(
        slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

// The version a text names when it is nothing but dotted runs of digits, each part at most
// INT_MAX; none otherwise. Trailing zero parts are dropped, so that 16.52.0 compares equal to
// 16.52 (QVersionNumber counts the longer of two otherwise equal versions as the greater).
std::optional<QVersionNumber> dottedVersion(std::string_view version) {
    // The anchored pattern turns away signs, spaces and suffixes such as "16.52b" before
    // QVersionNumber parses anything.
    const QRegularExpression dotted(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    const QString text = QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size()));
    if (!dotted.match(text).hasMatch()) {
        return std::nullopt;
    }
    qsizetype parsedLength = 0;
    const QVersionNumber parsed = QVersionNumber::fromString(text, &parsedLength);
    // A part too large for the version's integers ends the parse early.
    if (parsedLength != text.size()) {
        return std::nullopt;
    }
    return parsed.normalized();
}

}  // namespace

PowerPoint::PowerPoint() : AppleScriptBase(ApplicationKind::powerPoint, "Microsoft PowerPoint") {}

const PowerPoint& PowerPoint::shared() {
    // A function-local static, built once on first use; C++ makes that first initialisation
    // thread-safe.
    static const PowerPoint instance;
    return instance;
}

bool PowerPoint::isInstalled() {
    return platform::fileProbe().exists("/Applications/Microsoft PowerPoint.app");
}

std::string PowerPoint::getName() const {
    return applicationProperty("name");
}

std::string PowerPoint::getVersion() const {
    return applicationProperty("version");
}

std::string PowerPoint::getType() const {
    return name();
}

void PowerPoint::autoLayout(QWindow* window, double top, bool useDefaultTop) const {
    // These lines run inside placeAndTile's script and use its window_width and screen_height
    // variables, moving every document window to the origin at that width and the screen's full
    // height.
    placeAndTile(window, top, useDefaultTop,
                 {"repeat with i from 1 to count of document windows",
                  "set o_window to document window i of document windows",
                  "set left position of o_window to 0", "set top of o_window to 0",
                  "set width of o_window to window_width",
                  "set height of o_window to screen_height", "end repeat"});
}

QRectF PowerPoint::getWindowRect() const {
    return windowBounds("active window");
}

void PowerPoint::setWindowRect(double x, double y, double width, double height) const {
    setWindowBounds("active window", x, y, width, height);
}

bool PowerPoint::hasOpenPresentation() const {
    return presentationExists("active presentation");
}

std::string PowerPoint::getVersionYear() const {
    ScriptLines script;
    script << tellLine() << "return version"
           << "end tell";
    const auto result = AppleScript::executeToNSAppleEventDescriptor(script.text());
    // Both a failed run and an empty descriptor give "Unknown".
    if (!result || !result.value()) {
        return "Unknown";
    }
    const auto version = result.value()->stringValue();
    if (!version) {
        return "Unknown";
    }
    return versionYear(*version);
}

std::string PowerPoint::versionYear(std::string_view version) {
    const auto parsed = dottedVersion(version);
    if (!parsed) {
        return std::string(version);
    }
    // Traced: "16.53" and "16.52.1" answer 2021; "16.52" and "16.17.0" (normalized to 16.17)
    // answer 2019; "15" answers 2016; "14.7" answers its own text.
    if (*parsed > QVersionNumber(16, 52)) {
        return "2021";
    }
    if (*parsed >= QVersionNumber(16, 17)) {
        return "2019";
    }
    // 15.0 without its trailing zero.
    if (*parsed >= QVersionNumber(15)) {
        return "2016";
    }
    return std::string(version);
}

void PowerPoint::saveCopyAs(const std::string& fileName, SaveAsFormat fileFormat) const {
    ScriptLines script;
    script << tellLine() << "set o_a_w to active presentation"
           << "set o_file to POSIX file " + appleScriptString(fileName)
           << "save o_a_w in o_file as " + std::string(rawValue(fileFormat)) << "end tell";
    AppleScript::executeToString(script.text());
}

void PowerPoint::applyTemplate(const std::string& filePath) const {
    ScriptLines script;
    script << tellLine() << "set o_presentation to presentation of active window"
           << "set o_file to POSIX file " + appleScriptString(filePath)
           << "apply template o_presentation file name o_file"
           << "end tell";
    AppleScript::executeToString(script.text());
}

void PowerPoint::open(const std::optional<std::string>& filePath) const {
    ScriptLines script;
    script << tellLine();
    // Without a path no file checks or access handles are involved; the script ends its tell block
    // and returns here.
    if (!filePath) {
        script << "make new presentation"
               << "end tell";
        AppleScript::executeToString(script.text());
        return;
    }
    // Opening for access makes an empty file where there is none.
    if (!platform::fileProbe().exists(*filePath)) {
        ORVANE_LOG_ERROR("fail to open file: " + lastPathComponent(*filePath) +
                         " does not exist");
        return;
    }
    // The access handle is closed whether or not the presentation opened; a failure still ends
    // the run with its own error.
    script << "try" << openPresentationScript("source_pres", *filePath, "file_ref")
           << "on error errMsg number errNum"
           << "try"
           << "close access file_ref"
           << "end try"
           << "error errMsg number errNum"
           << "end try"
           << "try"
           << "close access file_ref"
           << "end try"
           << "end tell";
    AppleScript::executeToString(script.text());
}

std::string PowerPoint::activePresentationScript(std::string_view presentation,
                                                 std::string_view window) {
    const std::string p(presentation);
    ScriptLines lines;
    // The presentation's name is spliced in unquoted, so it must be a script identifier; the
    // window is set after the if block, whether or not a presentation was made.
    lines << "set " + p + " to active presentation"
          << "if not (" + p + " exists) then"
          << "set " + p + " to make new presentation"
          << "make new slide at the end of " + p +
                 " with properties {layout:slide layout title slide}"
          << "set saved of " + p + " to true"
          << "activate"
          << "end if"
          << "set " + std::string(window) + " to active window";
    return lines.text();
}

std::string PowerPoint::openPresentationScript(std::string_view presentation, std::string_view path,
                                               std::string_view fileReference) {
    // The prefix names this block's file and list variables; the quoted file name is compared
    // against both the name and the full name of every presentation.
    const std::string r = AppleScript::randomPrefix();
    const std::string fileName = appleScriptString(lastPathComponent(path));
    ScriptLines lines;
    lines << "set " + r + "_file to POSIX file " + appleScriptString(path)
          << "set " + std::string(fileReference) + " to open for access " + r + "_file"
          << "open " + r + "_file as alias"
          << "set " + r + "_preses to presentations whose name is " + fileName +
                 " or full name is " + fileName
          << "if " + r + "_preses is missing value then"
          << "error " + appleScriptString("fail to open file: " + lastPathComponent(path))
          << "end if"
          << "set " + std::string(presentation) + " to first item of " + r + "_preses";
    return lines.text();
}

bool PowerPoint::openAsNewPresentation(const std::string& file) const {
    // The template beside the downloaded file: its name with ".pptx" turned into ".potx". Only the
    // name changes, so the template lands in the file's own folder.
    const auto slash = file.rfind('/');
    // Searching from the name's start leaves ".pptx" in folder names alone, so "/x.pptx/a.pptx"
    // becomes "/x.pptx/a.potx".
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string templatePath = file;
    for (auto at = templatePath.find(".pptx", nameStart); at != std::string::npos;
         at = templatePath.find(".pptx", at + 5)) {
        templatePath.replace(at, 5, ".potx");
    }

    const std::string a = AppleScript::randomPrefix();
    const std::string b = AppleScript::randomPrefix();
    ScriptLines script;
    script << ScriptLines::tellApplication("Microsoft PowerPoint")
           << "set " + b + "_file to POSIX file " + appleScriptString(templatePath)
           << "set " + b + "_ref to (open for access " + b + "_file)";
    // A template already at the path is opened as it is; only a missing one is saved from the
    // downloaded file first.
    if (!platform::fileProbe().exists(templatePath)) {
        script << "set " + a + "_file to POSIX file " + appleScriptString(file)
               << "set " + a + "_ref to (open for access " + a + "_file)"
               << "activate"
               << "open " + a + "_file"
               << "set " + a + "_pres to active presentation"
               << "save " + a + "_pres in " + b + "_file as save as Open XML template"
               << "close " + a + "_pres"
               << "try"
               << "close access " + a + "_ref"
               << "close access " + a + "_file"
               << "end try";
    }
    // Opening the template file itself is the step that leaves PowerPoint with a new untitled
    // presentation made from it.
    script << "open " + b + "_file"
           << "try"
           << "close access " + b + "_ref"
           << "close access " + b + "_file"
           << "end try"
           // Answers only when every statement before it ran; a declined run answers nothing.
           << "return true"
           << "end tell";
    return AppleScript::executeToString(script.text()) == "true";
}

}  // namespace orvane
