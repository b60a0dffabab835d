/*
 * Keeps a column of views at one width. Each view is wrapped in a frame that reports the view's
 * size-hint width to a shared SharedWidth. That width only grows and signals each growth, and
 * every connected frame then raises its minimum width to the rounded-up shared width.
 */
#include "ui/SharedWidth.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QWidget>
#include <cmath>

namespace orvane {

namespace {

// Learns of the view's natural width through the layout requests its hint changes cause.
class SharedWidthFrame : public QWidget {
public:
    SharedWidthFrame(QWidget* view, SharedWidth& width, Qt::Alignment alignment)
        : m_view(view), m_width(&width) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(view, 0, alignment);
        connect(&width, &SharedWidth::widthChanged, this, &SharedWidthFrame::applyWidth);
        // Reporting before applying lets the frame start at the widest width known, this view's
        // included.
        report();
        applyWidth();
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        // Both events are points where the view's hint may have changed, so the width is reported
        // again.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
            report();
        }
        return handled;
    }

private:
    void report() {
        // The QPointer members become null if the view or the shared width is destroyed, and
        // reporting and applying then do nothing.
        if (m_view && m_width) {
            m_width->report(m_view->sizeHint().width());
        }
    }

    void applyWidth() {
        if (m_width) {
            // Rounded up, so a shared width of 80.2 gives a minimum of 81 pixels and no view is
            // cut short.
            setMinimumWidth(static_cast<int>(std::ceil(m_width->width())));
        }
    }

    QPointer<QWidget> m_view;
    QPointer<SharedWidth> m_width;
};

}  // namespace

SharedWidth::SharedWidth(double initialWidth, QObject* parent)
    : QObject(parent), m_width(initialWidth) {}

void SharedWidth::report(double naturalWidth) {
    // Only strictly larger widths are taken: equal or smaller reports emit nothing, and the width
    // never shrinks.
    if (naturalWidth > m_width) {
        m_width = naturalWidth;
        emit widthChanged(m_width);
    }
}

QWidget* sharedWidth(QWidget* view, SharedWidth& width, Qt::Alignment alignment) {
    return new SharedWidthFrame(view, width, alignment);
}

}  // namespace orvane
