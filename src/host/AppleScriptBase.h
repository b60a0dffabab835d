#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QRectF>
#include <QSizeF>

#include "host/ApplicationKind.h"
#include "host/HostReadiness.h"
#include "host/SlideRangeKind.h"

class QWindow;

namespace orvane {

// What the application can ask of whichever host is chosen. PowerPoint, Keynote and
// NoneApplication implement it; each has one shared instance that holds nothing but its kind and
// its name, so every call builds a fresh script from its arguments. Operations never throw: a
// script that fails gives the operation's default. They run synchronously on the calling thread;
// the ones that show dialogs or move windows run on the GUI thread.
//
// Where a body is given here it is the answer of the no-host object, which runs no script; the
// hosts override the operations they carry out.
class AppleScriptBase {
public:
    // Page number to PNG path, in ascending page order.
    using PageImages = std::vector<std::pair<int, std::string>>;

    virtual ~AppleScriptBase() = default;
    AppleScriptBase(const AppleScriptBase&) = delete;
    AppleScriptBase& operator=(const AppleScriptBase&) = delete;

    // The application the scripts address: "Microsoft PowerPoint", "Keynote"; "None" for no host.
    const std::string& name() const { return m_name; }
    ApplicationKind kind() const { return m_kind; }

    // "Unknown" when the script fails; the empty text when the host is not installed.
    virtual std::string getName() const = 0;
    virtual std::string getVersion() const = 0;
    virtual std::string getType() const = 0;
    // Puts the application's window at the screen's right edge and lays the host's windows out in
    // the room left of it. GUI thread.
    virtual void autoLayout(QWindow* window, double top, bool useDefaultTop) const = 0;
    // The host's bounds list of its document window as it gives it: left, top, right, bottom in
    // x, y, width, height. Zero when the script fails.
    virtual QRectF getWindowRect() const = 0;
    virtual void setWindowRect(double x, double y, double width, double height) const = 0;
    virtual bool hasOpenPresentation() const = 0;
    virtual std::optional<QSizeF> getSlideSize() const;

    // The image tools' requirements.
    virtual std::optional<std::vector<std::int32_t>> getSlideIndices(
        SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
        bool sorted) const;
    virtual std::string exportTemporaryPdf() const;
    virtual bool exportPdf(const std::string& path) const;
    virtual std::optional<PageImages> convertPdfToImages(
        const std::string& pdfPath, const std::string& folder,
        const std::optional<std::vector<int>>& pages, const std::string& filePrefix,
        double scale) const;
    // Whether a presentation was made; the no-host object makes none.
    virtual bool createPresentationFromImages(const std::vector<std::string>& pictures,
                                              const std::string& path) const;

    // Library inserts of a downloaded file (a file path, not URL text).
    virtual bool insertSlidesFromFile(const std::string& file, bool autoNewSlide) const;
    virtual bool insertShapeFromFile(const std::string& file) const;
    // Whether the downloaded presentation was opened as a new untitled one.
    virtual bool openAsNewPresentation(const std::string& file) const = 0;
    virtual bool insertPictureFromFile(const std::string& file) const;

    // The readiness checks for this object's kind (HostReadiness): they answer at once, or once
    // the user has answered their alert. GUI thread.
    virtual void prepareDownloadedFile(const std::string& file, ReadinessAnswer answered,
                                       std::function<bool()> wanted = {}) const;
    virtual void ensurePowerPoint(ReadinessAnswer answered) const;

protected:
    AppleScriptBase(ApplicationKind kind, std::string name)
        : m_kind(kind), m_name(std::move(name)) {}

    // Shared bodies of the two hosts.
    std::string tellLine() const;
    // `return <property>` of the application: its text, "Unknown" when the script fails or its
    // answer has no text, the empty text when the runner declines.
    std::string applicationProperty(std::string_view property) const;
    QRectF windowBounds(std::string_view window) const;
    void setWindowBounds(std::string_view window, double x, double y, double width,
                         double height) const;
    bool presentationExists(std::string_view presentation) const;
    // Places the window, runs the host's layout script with the placement, and gives the focused
    // window back its level.
    void placeAndTile(QWindow* window, double top, bool useDefaultTop,
                      const std::vector<std::string>& tileLines) const;

private:
    ApplicationKind m_kind;
    std::string m_name;
};

// The host object of a kind. Callers look it up afresh from currentApplicationKind() before each
// call, so a host change between two calls takes effect.
const AppleScriptBase& hostObject(ApplicationKind kind);
const AppleScriptBase& currentHostObject();

}  // namespace orvane
