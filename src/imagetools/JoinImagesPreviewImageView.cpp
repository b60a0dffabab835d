/*
 * Shows the join preview. It is a fixed-width column holding a QScrollArea whose content widget
 * carries one label scaled to imageWidth, with a caption label floating in the top-right corner.
 * setImage() sizes the label to the image's aspect ratio and refits the content, so a tall preview
 * scrolls. resizeEvent() re-places the caption and masks the scroll area to rounded corners, and
 * paintEvent() draws the outline on the widget itself. The caption's translucent background lives
 * in a style sheet with a fixed colour, so it is rebuilt on every palette change.
 */
#include "imagetools/JoinImagesPreviewImageView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Localization.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

// The same radius serves the outline and the scroll area's mask, so the image is clipped along the
// drawn outline.
constexpr double kCornerRadius = 6;
constexpr double kCaptionRadius = 4;
// The caption's distance from the top and right edges, also used as its padding.
constexpr int kCaptionInset = 4;
constexpr int kTopPadding = 8;

// The palette's Gray5 at 80% of its own alpha, so an opaque colour ends up at alpha 0.8.
QColor captionBackground() {
    QColor color = palette::Gray5Color.resolve();
    color.setAlphaF(color.alphaF() * 0.8);
    return color;
}

}  // namespace

JoinImagesPreviewImageView::JoinImagesPreviewImageView(QWidget* parent)
    : QWidget(parent),
      m_scroll(new QScrollArea(this)),
      m_imageLabel(new QLabel),
      m_caption(new QLabel(this)) {
    // The width is fixed, while the height follows the parent's layout.
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Scrolls by wheel and touchpad only: no indicators are shown.
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own size, so an image taller than the viewport overflows it and
    // scrolls.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Nothing of the scroll area paints: the window's own colour shows around the image, in
    // whichever appearance is current (a style sheet or a filled background here would keep the
    // colours of the appearance they were made in).
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    // Padding only at the top. The side room comes from the columnWidth-wide content with the
    // imageWidth label centred: (324 - 308) / 2 = 8 on each side.
    contentLayout->setContentsMargins(0, kTopPadding, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_imageLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
    // Zero height until an image is set, so an empty preview takes no room.
    m_imageLabel->setFixedSize(imageWidth, 0);
    // The pixmap is stretched to the label's fixed size rather than shown at its own pixel size,
    // so a full-size image also fits.
    m_imageLabel->setScaledContents(true);
    content->setFixedWidth(columnWidth);
    m_scroll->setWidget(content);
    // Set after setWidget, which turns it on.
    content->setAutoFillBackground(false);

    QFont captionFont = font();
    captionFont.setPixelSize(9);
    captionFont.setWeight(QFont::Normal);
    m_caption->setFont(captionFont);
    m_caption->setText(QString::fromStdString(platform::localized("JoinImages.Preview")));
    m_caption->setWordWrap(false);
    m_caption->setContentsMargins(kCaptionInset, kCaptionInset, kCaptionInset, kCaptionInset);
    // Mouse input over the caption goes to the widgets beneath it.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; }")
            .arg(captionBackground().name(QColor::HexArgb))
            .arg(kCaptionRadius));
    m_caption->adjustSize();
    m_caption->raise();
    // Placed once now; resizeEvent() places it again on every size change.
    placeCaption();
}

void JoinImagesPreviewImageView::setImage(const QImage& image) {
    m_image = image;
    // A null or zero-width image clears the label and collapses it. The width test also keeps the
    // division below from dividing by zero.
    if (image.isNull() || image.width() <= 0) {
        m_imageLabel->clear();
        m_imageLabel->setFixedSize(imageWidth, 0);
    } else {
        // Shown at the preview's width, as tall as its aspect ratio makes it.
        const int height = qRound(double(image.height()) * imageWidth / image.width());
        m_imageLabel->setFixedSize(imageWidth, height);
        m_imageLabel->setPixmap(QPixmap::fromImage(image));
    }
    // The scroll area does not resize its widget, so the content is fitted to the new label height
    // here; otherwise the scroll range would keep the old height.
    m_scroll->widget()->adjustSize();
    update();
}

void JoinImagesPreviewImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel line, inset by a quarter pixel below, so that its whole width falls inside the
    // widget.
    QPen pen(palette::Gray2Color.resolve(), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius,
                            kCornerRadius);
}

void JoinImagesPreviewImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCaption();
    // The mask is built from the scroll area's current size, so it must be rebuilt on every
    // resize.
    applyMask();
}

void JoinImagesPreviewImageView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The style sheet holds the colour resolved when it was set, so a new appearance needs it
    // built again.
    if (event->type() == QEvent::PaletteChange) {
        m_caption->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; }")
                .arg(captionBackground().name(QColor::HexArgb))
                .arg(kCaptionRadius));
    }
}

void JoinImagesPreviewImageView::placeCaption() {
    m_caption->adjustSize();
    const QSize size = m_caption->sizeHint();
    // Right-aligned: x = width - inset - caption width, so with a 50-wide caption it is 324 - 4 -
    // 50 = 270.
    m_caption->setGeometry(width() - kCaptionInset - size.width(), kCaptionInset, size.width(),
                           size.height());
}

void JoinImagesPreviewImageView::applyMask() {
    // The image scrolls under rounded corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(m_scroll->rect()), kCornerRadius, kCornerRadius);
    // The rounded path is flattened to a polygon because a QRegion is pixel-based, so the clipped
    // corners are not antialiased.
    m_scroll->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace orvane
