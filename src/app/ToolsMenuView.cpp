/*
 * Builds the tools menu with one action per tool kind, stored in case order so caseIndex finds
 * each one. It redraws their icons before every showing, and choosing an entry runs
 * openToolFromMenu.
 */
#include "app/ToolsMenuView.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

#include "app/AppDelegate.h"
#include "app/HomeViewModel.h"
#include "app/ToolKind.h"
#include "host/ApplicationKind.h"
#include "host/HostReadiness.h"
#include "platform/EnumText.h"
#include "platform/Localization.h"
#include "ui/ImageAsset.h"
#include "ui/Palette.h"

namespace orvane {

void openToolFromMenu(ToolKind kind) {
    const ApplicationKind host =
        kind == ToolKind::designTools ? ApplicationKind::powerPoint : currentApplicationKind();
    // When the host is not ready, nothing is opened and the sidebar flag is left as it was.
    if (!HostReadiness::ensureHostReady(host))
        return;
    auto* delegate = AppDelegate::shared();
    if (!delegate)
        return;
    delegate->rootViewModel().setIsSidebarToolSelected(false);
    delegate->openToolWindow(kind);
}

ToolsMenuView::ToolsMenuView(QWidget* parent) : OutlinedMenu(parent) {
    for (const auto kind : allCases<ToolKind>()) {
        const auto name = QString::fromStdString(platform::localized(titleKey(kind)));
        auto* entry = addAction(name);
        connect(entry, &QAction::triggered, this, [kind] { openToolFromMenu(kind); });
        entry->setToolTip(name);
        m_entries.push_back(entry);
    }
    drawIcons();
    connect(this, &QMenu::aboutToShow, this, &ToolsMenuView::drawIcons);
}

void ToolsMenuView::drawIcons() {
    // Icons use the style's small icon size at the widget's pixel ratio and the icon colour
    // resolved at draw time, so an appearance change shows on the next opening.
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    for (const auto kind : allCases<ToolKind>()) {
        const QImage image =
            ImageAsset::render(QString::fromStdString(titleKey(kind)), QSize(side, side),
                               devicePixelRatioF(), palette::IconColor.resolve());
        m_entries.at(caseIndex(kind))->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

QAction* ToolsMenuView::entry(ToolKind kind) const {
    return m_entries.at(caseIndex(kind));
}

}  // namespace orvane
