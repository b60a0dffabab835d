#include "app/ScrollWindow.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "ui/ThemeSwitch.h"
#include "ui/ThemedColor.h"
#include "ui/WindowStacking.h"

namespace orvane {

ScrollWindow::ScrollWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closed windows stay in the table; only the user's last close ends the application.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // No zoom (maximise) button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&ThemeSwitch::instance(), &ThemeSwitch::appearanceChanged, this, [this] { update(); });
}

void ScrollWindow::makeDialogOf(QWidget* owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    if (owner) {
        makeTransientFor(*this, *owner);
    }
}

void ScrollWindow::setContent(QWidget* content) {
    if (m_content) {
        disconnect(m_content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        // A root of a fixed size stays in the middle of a window made larger than it.
        const bool fixed = content->minimumSize() == content->maximumSize();
        static_cast<QVBoxLayout*>(layout())->addWidget(content, 0,
                                                       fixed ? Qt::AlignCenter : Qt::Alignment());
        // A root that names itself names the window, and goes on doing so.
        if (!content->windowTitle().isEmpty()) {
            setWindowTitle(content->windowTitle());
        }
        connect(content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    }
}

void ScrollWindow::setBackground(const ThemedColor* color) {
    m_background = color;
    update();
}

void ScrollWindow::wheelEvent(QWheelEvent* event) {
    if (m_scrollAction) {
        const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 8.0
                                                           : QPointF(event->pixelDelta());
        m_scrollAction(delta.y(), delta.x());
    }
    event->accept();
}

void ScrollWindow::closeEvent(QCloseEvent* event) {
    emit willClose(this);
    event->accept();
}

void ScrollWindow::paintEvent(QPaintEvent* /*event*/) {
    if (!m_background) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_background->resolve());
}

}  // namespace orvane
