#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/AppleScriptBase.h"
#include "host/SaveAsFormat.h"

namespace orvane {

// Microsoft PowerPoint. Besides the host protocol it carries the operations that exist for
// PowerPoint only; callers use PowerPoint::shared() for those whatever host is chosen.
class PowerPoint final : public AppleScriptBase {
public:
    static const PowerPoint& shared();
    // An item exists at "/Applications/Microsoft PowerPoint.app".
    static bool isInstalled();

    std::string getName() const override;
    std::string getVersion() const override;
    // Its name, with no script.
    std::string getType() const override;
    void autoLayout(QWindow* window, double top, bool useDefaultTop) const override;
    QRectF getWindowRect() const override;
    void setWindowRect(double x, double y, double width, double height) const override;
    bool hasOpenPresentation() const override;
    // Saves a template copy beside the downloaded file (when none is there yet) and opens the
    // template, so that PowerPoint makes a new untitled presentation from it. True when the
    // script ran to its end.
    bool openAsNewPresentation(const std::string& file) const override;

    // The release year of the installed version: "2021", "2019", "2016", the version text itself
    // for older or unreadable versions, "Unknown" when the script fails.
    std::string getVersionYear() const;
    // The year rule alone, for one version text.
    static std::string versionYear(std::string_view version);

    // Saves a copy of the active presentation at a POSIX path in the given format.
    void saveCopyAs(const std::string& fileName, SaveAsFormat fileFormat) const;
    // Applies the template at a POSIX path to the presentation of the active window.
    void applyTemplate(const std::string& filePath) const;
    // Opens the presentation at the path, or makes a new one when there is none.
    void open(const std::optional<std::string>& filePath) const;

    // Script lines (no tell block) that leave the active presentation in `presentation`, making a
    // new one with one title slide, marked saved, when none is open, and the active window in
    // `window`. The variable names are the caller's own identifiers, never outside text.
    static std::string activePresentationScript(std::string_view presentation,
                                                std::string_view window = "active_window");
    // Script lines (no tell block) that open the file at `path`, keep its access handle in
    // `fileReference` (the caller closes it) and its presentation in `presentation`; the
    // presentation is found by the file's name.
    static std::string openPresentationScript(std::string_view presentation, std::string_view path,
                                              std::string_view fileReference);

private:
    PowerPoint();
};

}  // namespace orvane
