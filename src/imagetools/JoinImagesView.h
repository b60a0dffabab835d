#pragma once

#include <vector>

#include <QWidget>

#include "app/BaseToolView.h"

namespace orvane {

class BoundSlider;
class CustomColorPicker;
class HomeViewModel;
class JoinImagesPreviewImageView;
class JoinImagesViewModel;
class JoinImagesWatermarkKindsView;
class SharedWidth;
class SlideRangeSelector;
class SlideRangeSelectorModel;
class StyledButton;
class StyledToggle;

// The cover pages row: header, footer and blank cells.
class JoinImagesCoverSettingView : public QWidget {
    Q_OBJECT

public:
    explicit JoinImagesCoverSettingView(JoinImagesViewModel& viewModel, QWidget* parent = nullptr);

    StyledToggle& includeHeader() const { return *m_includeHeader; }
    StyledToggle& includeFooter() const { return *m_includeFooter; }
    StyledToggle& fillWithBlank() const { return *m_fillWithBlank; }
    void sync();

private:
    JoinImagesViewModel& m_viewModel;
    StyledToggle* m_includeHeader;
    StyledToggle* m_includeFooter;
    StyledToggle* m_fillWithBlank;
};

// Width, columns, margins and background of the joined image. The five labels share one width.
class JoinImagesAppearanceSetting : public QWidget {
    Q_OBJECT

public:
    explicit JoinImagesAppearanceSetting(JoinImagesViewModel& viewModel, QWidget* parent = nullptr);

    BoundSlider& imageWidth() const { return *m_imageWidth; }
    // Made anew whenever the column bounds change.
    BoundSlider& horizontalCount() const { return *m_horizontalCount; }
    BoundSlider& outerMargin() const { return *m_outerMargin; }
    BoundSlider& innerMargin() const { return *m_innerMargin; }
    CustomColorPicker& background() const { return *m_background; }
    SharedWidth& labelWidth() const { return *m_labelWidth; }
    const std::vector<QWidget*>& labels() const { return m_labels; }
    void sync();

private:
    void makeColumnsControl();

    JoinImagesViewModel& m_viewModel;
    SharedWidth* m_labelWidth;
    std::vector<QWidget*> m_labels;
    BoundSlider* m_imageWidth;
    QWidget* m_columnsHolder;
    BoundSlider* m_horizontalCount = nullptr;
    int m_columnsMinimum = 0;
    int m_columnsMaximum = 0;
    BoundSlider* m_outerMargin;
    BoundSlider* m_innerMargin;
    CustomColorPicker* m_background;
};

// The join tool's page: settings on the left (cover pages, appearance, watermark kind, slide
// range, reveal after export, Export), the preview on the right, in the tool frame. It shows and
// writes the view model's values and redraws whenever the view model announces a change.
// Main thread only.
class JoinImagesView : public BaseToolView {
    Q_OBJECT

public:
    static constexpr int pageWidth = 718;
    static constexpr int pageHeight = 582;

    // `root` (may be null) keeps the slide range selector's host choice in step.
    JoinImagesView(JoinImagesViewModel& viewModel, const HomeViewModel* root,
                   TitleBar::HelpAction help, QWidget* parent = nullptr);

    JoinImagesViewModel& viewModel() const { return m_viewModel; }
    JoinImagesCoverSettingView& coverSettings() const { return *m_cover; }
    JoinImagesAppearanceSetting& appearance() const { return *m_appearance; }
    JoinImagesWatermarkKindsView& watermarkKinds() const { return *m_kinds; }
    SlideRangeSelector& slideRangeSelector() const { return *m_selector; }
    JoinImagesPreviewImageView& preview() const { return *m_preview; }
    StyledToggle& openFinderAfterDone() const { return *m_openFinder; }
    StyledButton& exportButton() const { return *m_export; }

    void sync();

private:
    JoinImagesView(JoinImagesViewModel& viewModel, const HomeViewModel* root,
                   TitleBar::HelpAction help, QWidget* content, QWidget* parent);
    QWidget* buildContent(QWidget& content, const HomeViewModel* root);

    JoinImagesViewModel& m_viewModel;
    JoinImagesCoverSettingView* m_cover = nullptr;
    JoinImagesAppearanceSetting* m_appearance = nullptr;
    JoinImagesWatermarkKindsView* m_kinds = nullptr;
    SlideRangeSelectorModel* m_selectorModel = nullptr;
    SlideRangeSelector* m_selector = nullptr;
    JoinImagesPreviewImageView* m_preview = nullptr;
    StyledToggle* m_openFinder = nullptr;
    StyledButton* m_export = nullptr;
};

}  // namespace orvane
