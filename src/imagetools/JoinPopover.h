#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

namespace orvane {

// A popover that hangs below an anchor view, its arrow pointing up at the middle of the anchor's
// bottom edge, over a BackgroundColor panel. A click outside closes it; closing it in any way
// runs `dismissed`. The content is made anew each time it opens. Main thread only.
class JoinPopover : public QWidget {
    Q_OBJECT

public:
    using ContentBuilder = std::function<QWidget*()>;

    JoinPopover(QWidget& anchor, QSize contentSize, ContentBuilder content,
                std::function<void()> dismissed, QWidget* parent = nullptr);

    // Builds the content and shows the popover under the anchor.
    void open();
    QWidget* content() const { return m_content; }

    static constexpr int arrowHeight = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    QSize m_contentSize;
    ContentBuilder m_build;
    std::function<void()> m_dismissed;
    QPointer<QWidget> m_content;
};

}  // namespace orvane
