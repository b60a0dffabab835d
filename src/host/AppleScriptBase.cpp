/*
 * Gives the no-host answers of the host interface, the script helpers shared by the PowerPoint and
 * Keynote objects, and the lookup from a kind to its shared host object. Each helper wraps its
 * lines in a tell block for m_name. It runs the script synchronously through AppleScript and maps
 * a failure to a fallback value. The readiness calls forward to HostReadiness with this object's
 * kind.
 */
#include "host/AppleScriptBase.h"

#include "host/AppleScript.h"
#include "host/HostReadiness.h"
#include "host/Keynote.h"
#include "host/NoneApplication.h"
#include "host/PowerPoint.h"
#include "host/ScriptLines.h"
#include "platform/ScriptText.h"
#include "platform/Services.h"

namespace orvane {

// The no-host defaults: no slide size or indices, no PDF, and every export or insert reports
// false.
std::optional<QSizeF> AppleScriptBase::getSlideSize() const {
    return std::nullopt;
}

std::optional<std::vector<std::int32_t>> AppleScriptBase::getSlideIndices(
    SlideRangeKind, bool, const std::vector<std::int64_t>&, bool) const {
    return std::nullopt;
}

std::string AppleScriptBase::exportTemporaryPdf() const {
    return {};
}

bool AppleScriptBase::exportPdf(const std::string&) const {
    return false;
}

std::optional<AppleScriptBase::PageImages> AppleScriptBase::convertPdfToImages(
    const std::string&, const std::string&, const std::optional<std::vector<int>>&,
    const std::string&, double) const {
    return std::nullopt;
}

bool AppleScriptBase::createPresentationFromImages(const std::vector<std::string>&,
                                                   const std::string&) const {
    return false;
}

bool AppleScriptBase::insertSlidesFromFile(const std::string&, bool) const {
    return false;
}

bool AppleScriptBase::insertShapeFromFile(const std::string&) const {
    return false;
}

bool AppleScriptBase::insertPictureFromFile(const std::string&) const {
    return false;
}

void AppleScriptBase::prepareDownloadedFile(const std::string& file, ReadinessAnswer answered,
                                            std::function<bool()> wanted) const {
    // The object's own kind goes to HostReadiness, so the check matches the host this object
    // scripts.
    HostReadiness::prepareDownloadedFile(m_kind, file, std::move(answered), std::move(wanted));
}

void AppleScriptBase::ensurePowerPoint(ReadinessAnswer answered) const {
    HostReadiness::ensurePowerPoint(m_kind, std::move(answered));
}

std::string AppleScriptBase::tellLine() const {
    return ScriptLines::tellApplication(m_name);
}

std::string AppleScriptBase::applicationProperty(std::string_view property) const {
    ScriptLines script;
    // For property "version", the script is the tell line, then "return version", then "end tell".
    script << tellLine() << "return " + std::string(property) << "end tell";
    const auto result = AppleScript::executeToNSAppleEventDescriptor(script.text());
    if (!result || !result.value()) {
        return "Unknown";
    }
    return result.value()->stringValue().value_or("Unknown");
}

QRectF AppleScriptBase::windowBounds(std::string_view window) const {
    ScriptLines script;
    script << tellLine() << "set active_bounds to bounds of " + std::string(window)
           << "return active_bounds"
           << "end tell";
    const auto bounds = AppleScript::executeToInt32Array(script.text());
    // A failed run, a declined run (an empty list) or any answer without exactly four integers
    // gives the empty rectangle.
    if (!bounds || bounds->size() != 4) {
        return {};
    }
    // The host's list as it stands: its third and fourth items are edges, and a caller that sets
    // them back puts the window where it was.
    const auto& b = *bounds;
    return QRectF(b[0], b[1], b[2], b[3]);
}

void AppleScriptBase::setWindowBounds(std::string_view window, double x, double y, double width,
                                      double height) const {
    using platform::numberText;
    ScriptLines script;
    script << tellLine()
           << "set bounds of " + std::string(window) + " to {" + numberText(x) + ", " +
                  numberText(y) + ", " + numberText(width) + ", " + numberText(height) + "}"
           << "end tell";
    AppleScript::executeToInt32Array(script.text());
}

bool AppleScriptBase::presentationExists(std::string_view presentation) const {
    ScriptLines script;
    // The try block catches an error raised by a missing presentation, so the script reaches
    // "return false".
    script << tellLine() << "try"
           << "set o_pres to " + std::string(presentation) << "if o_pres is not missing value then"
           << "return true"
           << "end if"
           << "on error errMsg number errNum"
           << "end try"
           << "return false"
           << "end tell";
    // Only the exact text "true" counts, so a failed or declined run gives false.
    return AppleScript::executeToString(script.text()) == "true";
}

void AppleScriptBase::placeAndTile(QWindow* window, double top, bool useDefaultTop,
                                   const std::vector<std::string>& tileLines) const {
    using platform::numberText;
    auto& dialogs = platform::dialogs();
    // The key window's level is saved before placement and set back after the script, whose
    // activate brings the host to the front.
    const auto level = dialogs.keyWindowLevel();
    const auto placed = dialogs.placeWindowAtRightEdge(window, top, useDefaultTop);
    ScriptLines script;
    script << tellLine() << "activate"
           << "set screen_width to " + numberText(placed.screenWidth)
           << "set screen_height to " + numberText(placed.screenHeight)
           << "set window_width to " + numberText(placed.left);
    for (const auto& line : tileLines) {
        script << line;
    }
    script << "end tell";
    AppleScript::executeToString(script.text());
    dialogs.setKeyWindowLevel(level);
}

// The none case breaks out to the shared NoneApplication, which is also the answer for any value
// outside the listed cases.
const AppleScriptBase& hostObject(ApplicationKind kind) {
    switch (kind) {
        case ApplicationKind::powerPoint:
            return PowerPoint::shared();
        case ApplicationKind::keynote:
            return Keynote::shared();
        case ApplicationKind::none:
            break;
    }
    return NoneApplication::shared();
}

const AppleScriptBase& currentHostObject() {
    // The kind is read at each call, so a host change takes effect on the next lookup.
    return hostObject(currentApplicationKind());
}

}  // namespace orvane
