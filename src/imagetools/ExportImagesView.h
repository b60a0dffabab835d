#pragma once

#include <QWidget>

namespace orvane {

class ExportImagesViewModel;
class HomeViewModel;
class SliderWithStepperField;
class SlideRangeSelector;
class StyledButton;
class StyledToggle;

// The export-images page: the pixel width (slider and stepper), the slide range, the "open the
// folder when done" box and the Export button, in a fixed 386 by 364 frame that the tool frame
// shows under its title bar. GUI thread only.
class ExportImagesView : public QWidget {
    Q_OBJECT

public:
    // The view model must outlive the page. With a root view model, "selected slides" is offered
    // while PowerPoint is its chosen host; without one, while it is the current host.
    ExportImagesView(ExportImagesViewModel& model, const HomeViewModel* root,
                     QWidget* parent = nullptr);

    SliderWithStepperField* widthField() const { return m_width; }
    SlideRangeSelector* rangeSelector() const { return m_range; }
    StyledToggle* openAfterDoneBox() const { return m_openAfterDone; }
    StyledButton* exportButton() const { return m_export; }

private:
    SliderWithStepperField* m_width = nullptr;
    SlideRangeSelector* m_range = nullptr;
    StyledToggle* m_openAfterDone = nullptr;
    StyledButton* m_export = nullptr;
};

}  // namespace orvane
