#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/AppleScriptBase.h"
#include "host/DesignCommandRecords.h"
#include "host/HostCommandRecords.h"
#include "host/HostResultRecords.h"
#include "host/SaveAsFormat.h"
#include "host/SlideLayout.h"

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
    // Width and height of the active presentation's slide master.
    std::optional<QSizeF> getSlideSize() const override;
    // Saves a template copy beside the downloaded file (when none is there yet) and opens the
    // template, so that PowerPoint makes a new untitled presentation from it. True when the
    // script ran to its end.
    bool openAsNewPresentation(const std::string& file) const override;

    // The image tools' slide numbers, PDF export and presentation of pictures; the PDF pages
    // become PNG files through PdfPageRenderer, as for every host.
    std::optional<std::vector<std::int32_t>> getSlideIndices(
        SlideRangeKind range, bool includeHiddenSlides, const std::vector<std::int64_t>& slideRange,
        bool sorted) const override;
    // The path is returned even when the export failed; nothing removes the file.
    std::string exportTemporaryPdf() const override;
    // True when the PDF was written.
    bool exportPdf(const std::string& path) const override;
    std::optional<PageImages> convertPdfToImages(const std::string& pdfPath,
                                                 const std::string& folder,
                                                 const std::optional<std::vector<int>>& pages,
                                                 const std::string& filePrefix,
                                                 double scale) const override;
    // True when the presentation was written at the path.
    bool createPresentationFromImages(const std::vector<std::string>& pictures,
                                      const std::string& path) const override;

    // The release year of the installed version: "2021", "2019", "2016", the version text itself
    // for older or unreadable versions, "Unknown" when the script fails.
    std::string getVersionYear() const;
    // The year rule alone, for one version text.
    static std::string versionYear(std::string_view version);

    // Saves a copy of the active presentation at a POSIX path in the given format.
    void saveCopyAs(const std::string& fileName, SaveAsFormat fileFormat) const;
    // Applies the template at a POSIX path to the presentation of the active window.
    void applyTemplate(const std::string& filePath) const;
    // Opens the presentation at the path, or makes a new one when no path is given. A path where
    // nothing exists opens nothing (logged).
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

    // Library inserts of a downloaded file. Each answers whether its script ran to its end; a
    // file that fails the insert's test (not a presentation, not a readable picture) sends no
    // script and answers false.
    //
    // The shapes of the file's first slide, each kept in its place relative to the slide, on the
    // current slide or on a new title-only slide after it.
    bool insertSlidesFromFile(const std::string& file, bool autoNewSlide) const override;
    // The file's first shape, pasted in the middle of the current slide, or in place of one
    // selected auto shape or free form, whose frame and formatting it takes.
    bool insertShapeFromFile(const std::string& file) const override;
    // The picture fitted into the slide, or filling one selected auto shape or free form.
    bool insertPictureFromFile(const std::string& file) const override;
    // The same picture insert for a page's path; only `path` is read.
    bool addPicture(const AddPictureConfig& config) const;
    bool replacePicture(const std::string& path) const;

    // Selection and slide queries. Each runs one script and gives its default when the script
    // fails or its answer does not read; the lists give none then, so that a failure is not
    // mistaken for an empty presentation or selection.
    // "selection type none" by default.
    std::string getSelectionType() const;
    // The selected slides (also the slide of a shape or text selection).
    std::optional<std::vector<SlideResult>> getSelectionSlide() const;
    // The selected shapes and the selected shapes inside a group; when the script ran, both
    // members hold a list (empty where an item does not read).
    std::optional<SelectionShapesResult> getSelectionShapes() const;
    // Every shape of the slide with the index; empty when no slide has it.
    std::optional<std::vector<ShapeResult>> getShapes(std::int64_t slideIndex) const;
    // Shows the slide with the number in the active window's view.
    void gotoSlide(std::int64_t slideNumber) const;
    // The selected text; empty by default and when the selection is not text.
    std::string getSelectionTexts() const;
    void setSelectionTexts(const std::string& text) const;
    // 0 by default.
    double getZoom() const;
    // The slide of the normal view; none in other views.
    std::optional<SlideResult> getSlide() const;
    // The first shape with the name on the slide with the index; none without a slide index.
    std::optional<ShapeResult> getShape(const GetShapeConfig& config) const;
    std::optional<std::vector<SlideResult>> getSlides() const;

    // Text frames of the selected shapes; shapes without one are skipped.
    void setMargins(const ShapeMarginsConfig& config) const;
    void shapeAutoSize(const ShapeAutoSizeConfig& config) const;
    void clearText() const;

    // The first shape with the name on the slide with the index. Without a slide index nothing
    // is sent; the readers then answer the empty text, as when nothing matched.
    void deleteShape(const GetShapeConfig& config) const;
    void setShapeName(const SetShapeNameConfig& config) const;
    std::string getShapeName(const GetShapeConfig& config) const;
    std::string getText(const GetShapeConfig& config) const;
    void setText(const SetShapeTextConfig& config) const;

    // Slide and shape creation. A layout, orientation or shape word that is not one of
    // PowerPoint's own fails the operation before any script is built (logged), as does a
    // missing slide index.
    std::optional<SlideResult> addSlide(const AddSlideConfig& config) const;
    void deleteSlide(const SlideConfig& config) const;
    std::optional<ShapeResult> addTextBox(const AddTextBoxConfig& config) const;
    std::optional<ShapeResult> addShape(const AddShapeConfig& config) const;

    // Arrangement of the selected shapes.
    void align(AlignMode mode, bool relativeToSlide) const;
    void distribute(DistributeMode mode, bool relativeToSlide) const;
    // Each selected shape from the second on, flush against the one before it (their rotated
    // outlines touch).
    void dockShape(DockMode mode, std::function<void()> done = {}) const;
    void group() const;
    void ungroup() const;
    void zOrder(ZOrderMode mode) const;
    // Hides the selected shapes; without a shape selection shows every shape of the selected
    // slides.
    void showOrHideShapes() const;

    // The design tools' own arrangement of the selected shapes.
    //
    // dockShape, rotate and flip run PowerPoint's readiness check first, which may ask the user,
    // so call them on the GUI thread. Each runs its script when the check lets it and then
    // `done`: before returning when the check asked nothing, otherwise once its alert has been
    // answered.
    void rotate(std::int64_t degrees, std::function<void()> done = {}) const;
    void flip(FlipMode mode, std::function<void()> done = {}) const;
    // Swaps position, size or both of exactly two selected shapes.
    void exchange(ExchangeMode mode, bool lockAspectRatio) const;
    // Every selected shape but the last takes the width, height or size of the last one.
    void resizeSameSize(PowerPointResizeMode kind, bool lockAspectRatio) const;
    // Moves one edge of every selected shape to that edge of their enclosing rectangle.
    void resizeSameEdge(PowerPointResizeMode kind, bool lockAspectRatio) const;
    // Picks one of the three above for a resize kind.
    void resize(PowerPointResizeMode kind, bool lockAspectRatio) const;
    // "set lock aspect ratio of <shape> to true|false".
    static std::string lockAspectRatioStatement(std::string_view shape, bool locked);

    // Sets the twelve theme colours of the active presentation from a colour-scheme file. False
    // when the file cannot be read or decoded (no script is sent) and when the script fails.
    bool applyColorScheme(const std::string& file) const;

    // Shared script blocks. Variable names are the callers' own identifiers, never outside text.
    //
    // Handlers that build one slide's or one shape's JSON, every text escaped inside the script;
    // they stand before the tell block, and a script uses one of the two.
    static std::string slideInfoHandlerScript();
    static std::string shapeInfoHandlerScript();
    // Lines that leave in `slide` the last selected slide, else the view's slide, else a new slide
    // at the end with the layout (title only when none is given); missing value only when even
    // that fails.
    static std::string activeSlideScript(std::string_view window, std::string_view slide,
                                         std::optional<SlideLayout> layout = std::nullopt);
    // activeSlideScript's slide, or a new slide after it when `newSlide`, in `slide`.
    static std::string newSlideAfterActiveScript(std::string_view window, std::string_view slide,
                                                 bool newSlide,
                                                 std::optional<SlideLayout> layout = std::nullopt);
    // Four handlers that fit a size into an area in seven modes; the last one is named
    // `handlerName`.
    static std::string stretchRectHandlerScript(std::string_view handlerName = "get_stretch_rect");
    // Lines that leave the selected shapes in `range`, or end the script when nothing or only
    // slides are selected.
    static std::string selectionShapeRangeScript(std::string_view range);
    // Lines that keep the number of shapes in `count` and end the script unless it meets the
    // condition (such as "> 1").
    static std::string shapeCountGuardScript(std::string_view range, std::string_view count,
                                             std::string_view condition);

private:
    PowerPoint();

    // The picture script for a file and its pixel size.
    bool insertPicture(const std::string& path) const;
    // The opening of the arrangement scripts, with a count guard when one is given. The design
    // tools' own scripts have always been sent with the first line of each block and the
    // missing-value test indented by `indent`.
    static std::string selectedShapesOpening(std::optional<std::string_view> countCondition,
                                             std::string_view indent = "");
    // The text-frame loop of the selected shapes around the lines `body` gives for the frame
    // variable.
    void runTextFrameLoop(
        const std::function<std::vector<std::string>(const std::string&)>& body) const;
};

}  // namespace orvane
