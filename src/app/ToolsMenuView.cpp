#include "app/ToolsMenuView.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppDelegate.h"
#include "app/BaseToolView.h"
#include "app/BaseToolViewModel.h"
#include "app/HomeViewModel.h"
#include "app/ToolRegistry.h"
#include "host/ApplicationKind.h"
#include "host/HostReadiness.h"
#include "platform/EnumText.h"
#include "platform/Localization.h"
#include "ui/ImageAsset.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ToolTipView.h"

namespace orvane {

void openToolFromMenu(ToolKind kind) {
    const ApplicationKind host =
        kind == ToolKind::designTools ? ApplicationKind::powerPoint : currentApplicationKind();
    if (!HostReadiness::ensureHostReady(host))
        return;
    auto* delegate = AppDelegate::shared();
    if (!delegate)
        return;
    delegate->rootViewModel().setIsSidebarToolSelected(false);
    const std::string key(rawValue(kind));
    delegate->openWindow(key, [delegate, kind] { return delegate->buildToolRoot(kind); });
    if (auto* model = toolRegistry().find(key))
        model->refresh();
}

QAbstractButton* sidebarMenuButton(const QString& iconName, const QString& label, int iconWidth,
                                   std::function<void()> action, QWidget* parent) {
    auto* button = new StyledButton(ButtonStyle::sidebarMenu(), parent);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(int(metrics::largePadding), int(metrics::mediumPadding),
                               int(metrics::largePadding), int(metrics::mediumPadding));
    layout->setSpacing(0);
    auto* icon = new QLabel(row);
    icon->setPixmap(QPixmap::fromImage(
        ImageAsset::render(iconName, {12, 12}, 1, palette::Gray3Color.resolve())));
    icon->setAlignment(Qt::AlignCenter);
    icon->setMinimumWidth(std::max(iconWidth, 12));
    layout->addWidget(icon);
    auto* text = new QLabel(label, row);
    text->setContentsMargins(int(metrics::smallPadding), 0, 0, 0);
    layout->addWidget(text);
    layout->addStretch(1);
    button->setLabelWidget(row);
    QObject::connect(button, &StyledButton::clicked, button,
                     [action = std::move(action)] { action(); });
    return button;
}

ToolsMenuView::ToolsMenuView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    const int small = int(metrics::smallPadding);
    column->setContentsMargins(small, small, small, small);
    column->setSpacing(0);
    for (const auto kind : allCases<ToolKind>()) {
        const auto key = toolTitleKey(std::string(rawValue(kind)));
        const auto name = QString::fromStdString(platform::localized(key));
        auto* entry = sidebarMenuButton(
            QString::fromStdString(key), name, 16, [kind] { openToolFromMenu(kind); }, this);
        ToolTipView::attach(*entry, name);
        column->addWidget(entry);
        m_entries.push_back(entry);
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor colour = palette::ForegroundColor.resolve();
    colour.setAlphaF(0.1f);
    shadow->setColor(colour);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

QAbstractButton* ToolsMenuView::entry(ToolKind kind) const {
    return m_entries.at(caseIndex(kind));
}

}  // namespace orvane
