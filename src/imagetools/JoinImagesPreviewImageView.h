#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace orvane {

// The right-hand column of the join page: the preview of the joined image in a vertically
// scrolling area without scroll bars, a small "Preview" caption in the top-trailing corner and a
// thin rounded outline. It only shows what it is given; a null image leaves the area empty.
// Main thread only.
class JoinImagesPreviewImageView : public QWidget {
    Q_OBJECT

public:
    // The preview's width: the thumbnail is composed this wide and shown at its own width.
    static constexpr int imageWidth = 308;
    // The column: the image plus 8 on each side.
    static constexpr int columnWidth = imageWidth + 16;

    explicit JoinImagesPreviewImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    QScrollArea& scrollArea() const { return *m_scroll; }
    QLabel& imageLabel() const { return *m_imageLabel; }
    QLabel& caption() const { return *m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeCaption();
    void applyMask();

    QImage m_image;
    QScrollArea* m_scroll;
    QLabel* m_imageLabel;
    QLabel* m_caption;
};

}  // namespace orvane
