/*
 * Builds the join tool's picture-watermark panel: a header button that opens a popover grid of
 * picture tiles, and four sliders for the image watermark. The popover content is thrown away and
 * rebuilt whole by ImagePickerPopoverView::sync whenever the picture list, the selection or the
 * row count signals a change. Each tile forwards its clicks to JoinImagesViewModel through
 * callbacks it owns. The popover itself is made on the first opening and then reused. Each slider
 * looks up the current settings' image settings on every read and write, and all four re-read
 * their values when the view model reports new settings or a new update time.
 */
#include "imagetools/ImageWatermarkSettingsView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "imagetools/JoinControls.h"
#include "imagetools/JoinImagesViewModel.h"
#include "imagetools/JoinPopover.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "ui/ButtonStyle.h"
#include "ui/Fonts.h"
#include "ui/GridStack.h"
#include "ui/ImageAsset.h"
#include "ui/Palette.h"
#include "ui/SharedWidth.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

// The popover's content width. The tile side comes from it: 284 / 3 − 2 × 8 ≈ 78.7, rounded to 79.
// The popover frame is 16 wider, at 300.
constexpr int kPopoverWidth = 284;
// Two rows of tiles; more scroll.
constexpr int kPopoverHeight = 200;
// A cell's list index is row × 3 + column; row 1, column 2 is picture 5.
constexpr int kColumns = 3;

// A tile's face: Gray1 at 0.2 with a 1-pixel Gray2 line inside its edge.
void paintTile(QWidget& tile) {
    QPainter painter(&tile);
    QColor fill = palette::Gray1Color.resolve();
    // Scales whatever alpha the palette colour has; an opaque Gray1 ends at 0.2.
    fill.setAlphaF(fill.alphaF() * 0.2);
    painter.fillRect(tile.rect(), fill);
    painter.setPen(QPen(palette::Gray2Color.resolve(), 1));
    // The half-pixel inset centres the 1-pixel pen on the outermost pixel row and column. Without
    // it the line would straddle two pixels, and at the right and bottom edges it would be partly
    // clipped.
    painter.drawRect(QRectF(tile.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// The picture fitted into the tile; an unreadable file shows an empty tile.
QLabel* pictureLabel(const QString& path, int side) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    QImageReader reader(path);
    // Applies the file's stored orientation, so a rotated photo shows upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull()) {
        // Two pixels less than the tile leaves room for the 1-pixel border on each side: a 79 tile
        // fits the picture into 77 × 77, keeping its aspect ratio.
        label->setPixmap(QPixmap::fromImage(
            image.scaled(side - 2, side - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return label;
}

// Adds pictures as the add tile asks. The panel and the alerts that adding brings belong to the
// tool's window: the tile lies in popovers, windows of their own that are gone once the panel has
// taken the keyboard, and the window the application finds active as the panel closes may be
// another one (the library).
void addImagesFrom(QWidget& tile, const std::function<void()>& add) {
    QWidget* window = tile.window();
    // Climbs out of nested popups: it stops at the first window that is not a popup, or at a popup
    // without a parent.
    while (window->windowType() == Qt::Popup && window->parentWidget()) {
        window = window->parentWidget()->window();
    }
    // `asking` stays alive through the whole call to add() and ends with this function.
    const platform::Dialogs::AskedFrom asking(platform::dialogs(), window);
    add();
}

}  // namespace

ImagePickerItemView::ImagePickerItemView(WatermarkImageItem item, bool isChecked,
                                         std::function<void()> imageClick,
                                         std::function<void()> checkClick,
                                         std::function<void()> deleteImageClick, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)) {
    // Both the picture button and the control strip are placed by hand inside this fixed square.
    // No layout manages them.
    setFixedSize(tileSide, tileSide);
    ButtonStyle pictureStyle = ButtonStyle::chromeless(false);
    pictureStyle.borderColor = &palette::Gray2Color;
    pictureStyle.borderWidth = 1;
    pictureStyle.padding = QMarginsF(1, 1, 1, 1);
    m_image = new StyledButton(pictureStyle, this);
    m_image->setLabelWidget(pictureLabel(m_item.filePath, tileSide));
    // The picture button covers the whole tile. The control strip is created after it, so as a
    // later sibling it lies on top and takes clicks in its area.
    m_image->setGeometry(rect());
    // The picture's button is told apart from its neighbours by the file's name.
    ToolTipView::attach(*m_image, QFileInfo(m_item.filePath).fileName());
    // The callback is moved into the slot. With `this` as context, the connection ends when the
    // tile is destroyed.
    connect(m_image, &QAbstractButton::clicked, this,
            [click = std::move(imageClick)] { click(); });

    // The controls stand at the tile's trailing edge: check box on top, delete button below.
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    m_check = boundToggle(ToggleStyle::metroCheckBox, QString(),
                          std::move(checkClick), controls);
    m_check->setFixedSize(20, 20);
    // The box is set once from the argument. A change of selection rebuilds the tile rather than
    // updating this box.
    m_check->setChecked(isChecked);
    ToolTipView::attach(*m_check, localizedText("JoinImages.UseWatermarkImage"));
    column->addWidget(m_check);
    column->addStretch(1);
    m_delete = new StyledButton(ButtonStyle::circle(), controls);
    m_delete->setFixedSize(20, 20);
    m_delete->setImageLabel(QStringLiteral("Trash"), QSize(12, 12), &palette::ForegroundColor);
    ToolTipView::attach(*m_delete, localizedText("JoinImages.DeleteWatermarkImage"));
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    // With the 4-pixel margin, the delete button ends 5 pixels above the tile's bottom edge.
    column->addSpacing(1);
    // A strip 28 wide whose right edge is 2 pixels in from the tile's: x = 79 − 28 − 2 = 49. Its
    // 4-pixel margins leave exactly 20 for the 20 × 20 controls.
    controls->setGeometry(tileSide - 28 - 2, 0, 28, tileSide);
    connect(m_delete, &QAbstractButton::clicked, this,
            [click = std::move(deleteImageClick)] { click(); });
}

void ImagePickerItemView::paintEvent(QPaintEvent*) {
    // Runs before the children paint, so the face lies under the buttons.
    paintTile(*this);
}

ImagePickerAddButtonView::ImagePickerAddButtonView(std::function<void()> click, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(ImagePickerItemView::tileSide, ImagePickerItemView::tileSide);
    m_button = new StyledButton(ButtonStyle::chromeless(false), this);
    // A vertical stretch above and below centres the "+" and the text as a block in the tile.
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    column->addStretch(1);
    auto* plus = new QLabel(QStringLiteral("+"));
    plus->setAlignment(Qt::AlignCenter);
    column->addWidget(plus);
    auto* text = localizedLabel("JoinImages.WatermarkAddImage");
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    m_button->setLabelWidget(label);
    // Its text is drawn by a label inside, which the button itself does not announce.
    m_button->setAccessibleName(text->text());
    // The button spans the whole tile, so a click anywhere on it adds pictures.
    m_button->setGeometry(rect());
    connect(m_button, &QAbstractButton::clicked, this, [click = std::move(click)] { click(); });
}

void ImagePickerAddButtonView::paintEvent(QPaintEvent*) {
    paintTile(*this);
}

ImagePickerPopoverView::ImagePickerPopoverView(JoinImagesViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_scroll(new QScrollArea(this)) {
    auto* layout = new QVBoxLayout(this);
    // A 12-pixel gap above the scroll area, inside the popover.
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size sync() gives it instead of being stretched to the viewport, so a
    // grid taller than the viewport scrolls.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setFixedWidth(kPopoverWidth);
    // The scroll area and its viewport draw no background, so the popover's own background shows
    // behind the tiles.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Only the picture list, its row count and the selection shape the grid; every other edit on
    // the page leaves it (and the pictures it read from disk) alone.
    JoinImagesWatermarkSettingsWithImage* pictures = viewModel.currentSettings().imageSettings();
    connect(pictures, &JoinImagesWatermarkSettingsWithImage::imagesChanged, this,
            [this] { sync(); });
    connect(pictures, &JoinImagesWatermarkSettingsWithImage::selectedImageChanged, this,
            [this] { sync(); });
    connect(pictures, &JoinImagesWatermarkSettingsWithImage::imageRowCountChanged, this,
            [this] { sync(); });
    // The first sync fills the scroll area, so content exists from construction on.
    sync();
}

QList<ImagePickerItemView*> ImagePickerPopoverView::itemTiles() const {
    // findChildren searches the grid's descendants too. Content already taken out by sync() is no
    // longer the scroll area's widget, so its tiles are not counted.
    return m_scroll->widget() ? m_scroll->widget()->findChildren<ImagePickerItemView*>()
                              : QList<ImagePickerItemView*>();
}

// GridStack asks for each cell. An index below the picture count gives a picture tile, the index
// equal to it gives the add tile, and any later index gives an empty filler. With 4 pictures in a
// 2-row grid, cells 0–3 are pictures, 4 is the add tile and 5 is filler.
QWidget* ImagePickerPopoverView::cell(int row, int column) {
    auto* pictures = m_viewModel.currentSettings().imageSettings();
    // Dereferenced without a check: sync() builds a grid only when the list exists.
    const auto& images = *pictures->images();
    const auto index = static_cast<std::size_t>(row * kColumns + column);
    if (index < images.size()) {
        // Each callback captures its own copy of the item and a pointer to the model.
        const WatermarkImageItem item = images[index];
        JoinImagesViewModel* model = &m_viewModel;
        return new ImagePickerItemView(
            item, model->isImageChecked(item), [model, item] { model->clickImage(item); },
            [this, model, item] {
                // Checking the checked picture changes nothing, but its box has just unticked.
                const bool wasChecked = model->isImageChecked(item);
                model->checkImage(item);
                if (wasChecked) {
                    // No selection signal follows, so the grid is rebuilt here to show the box
                    // ticked again from the model.
                    sync();
                }
            },
            [model, item] { model->deleteImage(item); });
    }
    if (index == images.size()) {
        // Only the add tile is remembered; tests and callers find picture tiles through
        // itemTiles().
        m_addTile = new ImagePickerAddButtonView([this, model = &m_viewModel] {
            addImagesFrom(*this, [model] { model->addImages(); });
        });
        return m_addTile;
    }
    auto* filler = new QWidget;
    // The filler keeps the last row's empty cells the same square size as the tiles.
    filler->setFixedSize(ImagePickerItemView::tileSide, ImagePickerItemView::tileSide);
    return filler;
}

void ImagePickerPopoverView::sync() {
    // The old content may be the sender of the click that led here: it goes later.
    if (QWidget* old = m_scroll->takeWidget()) {
        // Hidden now so that it disappears at once, although its deletion waits for the event
        // loop.
        old->hide();
        old->deleteLater();
    }
    // Both pointers are cleared before the rebuild; exactly one of them is set again below.
    m_grid = nullptr;
    m_addTile = nullptr;
    auto* pictures = m_viewModel.currentSettings().imageSettings();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a picture list, the only content is the add tile and there is no grid.
    if (!pictures->images()) {
        // Pictures added now go to the settings object of this moment.
        m_addTile = new ImagePickerAddButtonView(
            [this, pictures] { addImagesFrom(*this, [pictures] { pictures->addImages(); }); });
        layout->addWidget(m_addTile, 0, Qt::AlignHCenter | Qt::AlignTop);
    } else {
        // The row count comes from the settings. The cells themselves come from cell(), which
        // reads the picture list again.
        m_grid = new GridStack(pictures->imageRowCount(), kColumns,
                               [this](int row, int column) { return cell(row, column); });
        layout->addWidget(m_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    content->setFixedWidth(kPopoverWidth);
    // Fixes the content's height from its layout. In the non-resizable scroll area, anything
    // taller than the viewport scrolls.
    content->adjustSize();
    m_scroll->setWidget(content);
}

ImagePickerView::ImagePickerView(JoinImagesViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel) {
    ButtonStyle style = ButtonStyle::chromeless(false);
    style.background = &palette::BackgroundColor;
    style.borderColor = &palette::Gray2Color;
    style.borderWidth = 1;
    style.cornerRadius = 6;
    style.padding = QMarginsF(6, 6, 6, 6);
    m_header = new StyledButton(style, this);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = localizedLabel("JoinImages.WatermarkImage");
    text->setFont(fonts::labelFont());
    text->setFixedWidth(264);
    row->addWidget(text);
    m_chevron = new QLabel;
    m_chevron->setFixedSize(7, 4);
    row->addWidget(m_chevron);
    m_header->setLabelWidget(label);
    m_header->setAccessibleName(text->text());
    // The text's height plus the style's 6-pixel padding above and below.
    m_header->setFixedHeight(text->sizeHint().height() + 12);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this,
            [this] { setShouldShowDropdown(!m_shouldShowDropdown); });
    // Draws the initial down chevron. No popover is made while the state is false.
    setShouldShowDropdown(false);
}

ImagePickerPopoverView* ImagePickerView::popoverView() const {
    // Null until the popover is first opened, since its content comes from the factory given to
    // JoinPopover.
    return m_popover ? m_popover->findChild<ImagePickerPopoverView*>() : nullptr;
}

void ImagePickerView::setShouldShowDropdown(bool show) {
    // The flag is set before closing, so a close callback that runs during close() below sees
    // false and does nothing.
    m_shouldShowDropdown = show;
    // Rendered at the widget's device pixel ratio, so the 7 × 4 chevron stays sharp on
    // high-density screens.
    m_chevron->setPixmap(QPixmap::fromImage(
        ImageAsset::render(show ? QStringLiteral("ChevronUp") : QStringLiteral("ChevronDown"),
                           QSize(7, 4), devicePixelRatioF(),
                           palette::ForegroundColor.resolve())));
    if (show) {
        // Made once and reused. If the popover is destroyed, the QPointer turns null and the next
        // opening makes a new one.
        if (!m_popover) {
            m_popover = new JoinPopover(
                *m_header, QSize(kPopoverWidth + 16, kPopoverHeight),
                [this] { return new ImagePickerPopoverView(m_viewModel); },
                [self = QPointer(this)] {
                    // The QPointer guards against the picker being gone. The flag check keeps an
                    // outside close from calling back into itself once the state is already false.
                    if (self && self->m_shouldShowDropdown) {
                        self->setShouldShowDropdown(false);
                    }
                },
                this);
            // A click on the header that dismisses the popup is not replayed to the header, where
            // it would toggle the popover open again.
            m_popover->setAttribute(Qt::WA_NoMouseReplay);
        }
        // Asking to show an already visible popover does not reopen it.
        if (!m_popover->isVisible()) {
            m_popover->open();
        }
    } else if (m_popover && m_popover->isVisible()) {
        m_popover->close();
    }
}

ImageWatermarkSettingsView::ImageWatermarkSettingsView(JoinImagesViewModel& viewModel,
                                                       QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_labelWidth(new SharedWidth(0, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    m_picker = new ImagePickerView(viewModel, this);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    // The settings object is looked up again on each call, so the sliders follow a replaced
    // settings object.
    const auto pictures = [&viewModel] { return viewModel.currentSettings().imageSettings(); };
    const auto sliderRow = [&](const char* key, StepperBounds bounds, double step, bool integer,
                               std::function<double()> read, std::function<void(double)> write) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(16, 0, 16, 0);
        auto* label = localizedLabel(key);
        label->setContentsMargins(6, 0, 0, 0);
        line->addWidget(sharedWidth(label, *m_labelWidth, Qt::AlignLeft | Qt::AlignVCenter));
        auto* slider = new BoundSlider(
            bounds, step, integer, 80, std::move(read),
            [write = std::move(write), &viewModel](double value) {
                write(value);
                viewModel.settingsWritten();
            },
            this);
        line->addWidget(slider, 1);
        column->addLayout(line);
        return slider;
    };
    // Opacity runs from 0 to 100 in steps of 0.1.
    m_opacity = sliderRow(
        "JoinImages.WatermarkOpacity", {0, 100}, 0.1, false,
        [pictures] { return pictures()->opacity(); },
        [pictures](double value) { pictures()->setOpacity(value); });
    m_rotation = sliderRow(
        "JoinImages.WatermarkRotation", {0, 360}, 1, false,
        [pictures] { return pictures()->rotation(); },
        [pictures](double value) { pictures()->setRotation(value); });
    // The margin may go negative, down to −50.
    m_margin = sliderRow(
        "JoinImages.WatermarkMargin", {-50, 100}, 1, false,
        [pictures] { return pictures()->margin(); },
        [pictures](double value) { pictures()->setMargin(value); });
    m_size = sliderRow(
        "JoinImages.WatermarkSize", {1, 1000}, 1, true,
        [pictures] { return double(pictures()->size()); },
        [pictures](double value) { pictures()->setSize(static_cast<int>(value)); });
    column->addStretch(1);

    // A new settings object and any settings update both refresh all four sliders.
    connect(&viewModel, &JoinImagesViewModel::currentSettingsChanged, this, [this] { sync(); });
    connect(&viewModel, &BaseToolViewModel::lastUpdateTimeChanged, this, [this] { sync(); });
}

void ImageWatermarkSettingsView::sync() {
    // Each slider re-reads its value through its read function, which looks up the current
    // settings.
    m_opacity->sync();
    m_rotation->sync();
    m_margin->sync();
    m_size->sync();
}

}  // namespace orvane
