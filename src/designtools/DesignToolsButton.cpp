#include "designtools/DesignToolsButton.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHoverEvent>

#include "app/HomeViewModel.h"
#include "platform/Localization.h"
#include "ui/ButtonStyle.h"
#include "ui/Palette.h"
#include "ui/RightClickableView.h"
#include "ui/StyledButton.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

constexpr int kButtonSide = 20;
constexpr int kPadding = 6;
constexpr int kImageSide = 12;

std::function<void()> orNothing(std::function<void()> action) {
    return action ? std::move(action) : [] {};
}

}  // namespace

DesignToolsButton::DesignToolsButton(HomeViewModel& root, std::string localizedKey,
                                     std::function<void()> leftClick,
                                     std::function<void()> rightClick, QWidget* parent,
                                     std::unique_ptr<DebounceTimer> timer)
    : QWidget(parent), m_root(root), m_key(std::move(localizedKey)) {
    setFixedSize(side, side);
    m_button = new StyledButton(ButtonStyle::chromeless(false), this);
    m_button->setGeometry(kPadding, kPadding, kButtonSide, kButtonSide);
    // Only mouse presses on the click area act; the keyboard cannot reach the button.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAttribute(Qt::WA_Hover);

    m_clickArea = RightClickableView::cover(
        *this, {orNothing(std::move(leftClick)), orNothing(std::move(rightClick)), [] {}, [] {}},
        std::move(timer));

    showKey();
    connect(&m_root, &HomeViewModel::pptSelectedChanged, this, &DesignToolsButton::followHost);
}

void DesignToolsButton::setLocalizedKey(const std::string& key) {
    m_key = key;
    showKey();
}

const ThemedColor& DesignToolsButton::tint() const {
    return m_root.pptSelected() ? palette::ForegroundColor : palette::Gray2Color;
}

void DesignToolsButton::showKey() {
    followHost();
    // On the click area: it is what lies under the pointer.
    ToolTipView::attach(*m_clickArea, QString::fromStdString(platform::localized(m_key)));
    // The icon-only button under it is what a screen reader finds.
    m_button->setAccessibleName(m_clickArea->toolTip());
}

void DesignToolsButton::followHost() {
    m_button->setImageLabel(QString::fromStdString(m_key), {kImageSide, kImageSide}, &tint());
}

// The click area lies over the button, so the button is told about the pointer from here.
void DesignToolsButton::enterEvent(QEnterEvent* event) {
    QHoverEvent hover(QEvent::HoverEnter, event->position(), event->globalPosition(),
                      QPointF(-1, -1));
    QCoreApplication::sendEvent(m_button, &hover);
    QWidget::enterEvent(event);
}

void DesignToolsButton::leaveEvent(QEvent* event) {
    QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
    QCoreApplication::sendEvent(m_button, &hover);
    QWidget::leaveEvent(event);
}

}  // namespace orvane
