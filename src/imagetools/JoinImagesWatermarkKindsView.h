#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "imagetools/JoinPopover.h"
#include "imagetools/WatermarkSettingKind.h"

namespace orvane {

class JoinImagesViewModel;
class JoinPopover;
class StyledButton;
class StyledToggle;

// Makes the settings panels a selector shows in its popover, each time the popover opens.
struct JoinImagesKindViewBuilder {
    std::function<QWidget*()> patternWatermark;
    std::function<QWidget*()> imageWatermark;
};

// One watermark kind on the join page: a radio button that chooses the kind and, for the text
// and picture kinds, a chevron that opens the kind's settings in a popover while the kind is the
// selected one. Main thread only.
class JoinImagesWaterwarkSelectorView : public QWidget {
    Q_OBJECT

public:
    JoinImagesWaterwarkSelectorView(JoinImagesViewModel& viewModel, WatermarkSettingKind kind,
                                    JoinImagesKindViewBuilder builder, QWidget* parent = nullptr);

    WatermarkSettingKind kind() const { return m_kind; }
    bool isPresented() const { return m_isPresented; }
    StyledToggle& radioButton() const { return *m_radio; }
    // None for the kind without settings.
    StyledButton* chevronButton() const { return m_chevron; }
    JoinPopover* popover() const { return m_popover; }

    // The chevron's action: opens or closes the popover of the selected kind; nothing otherwise.
    void toggleSettingsPopover();
    void sync();

private:
    QWidget* popoverContent();
    void setPresented(bool presented);

    JoinImagesViewModel& m_viewModel;
    WatermarkSettingKind m_kind;
    JoinImagesKindViewBuilder m_builder;
    bool m_isPresented = false;
    StyledToggle* m_radio;
    StyledButton* m_chevron = nullptr;
    QPointer<JoinPopover> m_popover;
};

// The watermark row of the join page: its heading and one selector per kind. The page syncs it.
class JoinImagesWatermarkKindsView : public QWidget {
    Q_OBJECT

public:
    explicit JoinImagesWatermarkKindsView(JoinImagesViewModel& viewModel,
                                          QWidget* parent = nullptr);

    const std::vector<JoinImagesWaterwarkSelectorView*>& selectors() const { return m_selectors; }
    JoinImagesWaterwarkSelectorView& selector(WatermarkSettingKind kind) const;
    void sync();

private:
    std::vector<JoinImagesWaterwarkSelectorView*> m_selectors;
};

}  // namespace orvane
