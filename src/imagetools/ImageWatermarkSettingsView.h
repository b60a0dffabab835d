#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "imagetools/JoinPopover.h"
#include "imagetools/WatermarkImageItem.h"
#include "ui/GridStack.h"

class QLabel;
class QScrollArea;

namespace orvane {

class BoundSlider;
class GridStack;
class JoinImagesViewModel;
class JoinPopover;
class SharedWidth;
class StyledButton;
class StyledToggle;

// One watermark picture in the picker: the picture (a click toggles its selection), a check box
// that only selects, and a delete button. Main thread only.
class ImagePickerItemView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileSide = 79;  // 284 / 3 - 2 × 8, rounded

    ImagePickerItemView(WatermarkImageItem item, bool isChecked, std::function<void()> imageClick,
                        std::function<void()> checkClick, std::function<void()> deleteImageClick,
                        QWidget* parent = nullptr);

    const WatermarkImageItem& item() const { return m_item; }
    StyledButton& imageButton() const { return *m_image; }
    StyledToggle& checkBox() const { return *m_check; }
    StyledButton& deleteButton() const { return *m_delete; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WatermarkImageItem m_item;
    StyledButton* m_image;
    StyledToggle* m_check;
    StyledButton* m_delete;
};

// The tile that adds pictures.
class ImagePickerAddButtonView : public QWidget {
    Q_OBJECT

public:
    explicit ImagePickerAddButtonView(std::function<void()> click, QWidget* parent = nullptr);
    StyledButton& button() const { return *m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledButton* m_button;
};

// The picker's popover content: the pictures three to a row, then the add tile. Drawn anew from
// the picture settings whenever the view model announces a change.
class ImagePickerPopoverView : public QWidget {
    Q_OBJECT

public:
    explicit ImagePickerPopoverView(JoinImagesViewModel& viewModel, QWidget* parent = nullptr);

    // The grid; none while the picture list is absent.
    GridStack* grid() const { return m_grid; }
    ImagePickerAddButtonView* addTile() const { return m_addTile; }
    QList<ImagePickerItemView*> itemTiles() const;
    void sync();

private:
    QWidget* cell(int row, int column);

    JoinImagesViewModel& m_viewModel;
    QScrollArea* m_scroll;
    QPointer<GridStack> m_grid;
    QPointer<ImagePickerAddButtonView> m_addTile;
};

// The picker's header: "Watermark pictures" and a chevron; a click opens or closes the popover
// with the pictures.
class ImagePickerView : public QWidget {
    Q_OBJECT

public:
    explicit ImagePickerView(JoinImagesViewModel& viewModel, QWidget* parent = nullptr);

    bool shouldShowDropdown() const { return m_shouldShowDropdown; }
    void setShouldShowDropdown(bool show);
    StyledButton& header() const { return *m_header; }
    JoinPopover* popover() const { return m_popover; }
    ImagePickerPopoverView* popoverView() const;

private:
    JoinImagesViewModel& m_viewModel;
    bool m_shouldShowDropdown = false;
    StyledButton* m_header;
    QLabel* m_chevron;
    QPointer<JoinPopover> m_popover;
};

// The picture watermark's panel: the picker and the opacity, rotation, spacing and size of the
// tiles. Main thread only.
class ImageWatermarkSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit ImageWatermarkSettingsView(JoinImagesViewModel& viewModel, QWidget* parent = nullptr);

    ImagePickerView& picker() const { return *m_picker; }
    BoundSlider& opacity() const { return *m_opacity; }
    BoundSlider& rotation() const { return *m_rotation; }
    BoundSlider& margin() const { return *m_margin; }
    BoundSlider& sizeSlider() const { return *m_size; }
    void sync();

private:
    JoinImagesViewModel& m_viewModel;
    SharedWidth* m_labelWidth;
    ImagePickerView* m_picker;
    BoundSlider* m_opacity;
    BoundSlider* m_rotation;
    BoundSlider* m_margin;
    BoundSlider* m_size;
};

}  // namespace orvane
