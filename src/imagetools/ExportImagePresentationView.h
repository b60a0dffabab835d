#pragma once

#include <QWidget>

namespace orvane {

class ExportImagePresentationViewModel;
class HomeViewModel;
class SlideRangeSelector;
class StyledButton;
class StyledToggle;

// The export-image-presentation page: the slide range, the "show the file when done" box and the
// Export button, in a fixed 386 by 272 frame that the tool frame shows under its title bar. GUI
// thread only.
class ExportImagePresentationView : public QWidget {
    Q_OBJECT

public:
    // The view model must outlive the page. With a root view model, "selected slides" is offered
    // while PowerPoint is its chosen host; without one, while it is the current host.
    ExportImagePresentationView(ExportImagePresentationViewModel& model, const HomeViewModel* root,
                                QWidget* parent = nullptr);

    SlideRangeSelector* rangeSelector() const { return m_range; }
    StyledToggle* openAfterDoneBox() const { return m_openAfterDone; }
    StyledButton* exportButton() const { return m_export; }

private:
    SlideRangeSelector* m_range = nullptr;
    StyledToggle* m_openAfterDone = nullptr;
    StyledButton* m_export = nullptr;
};

}  // namespace orvane
