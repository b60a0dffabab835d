/*
 * Builds title-bar buttons: shared helpers make the 24-point image button and the padded trailing
 * cluster, and PageCommandRow turns a page's command list into buttons. setCommands only stores
 * the latest list and queues one rebuild; further calls before it runs overwrite the list without
 * queuing again, and buttons() runs the rebuild early. rebuild clears the stored list, so running
 * it again with nothing new does nothing.
 */
#include "app/PageCommandRow.h"

#include <QHBoxLayout>
#include <QPointer>

#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"
#include "bridge/PageRef.h"
#include "platform/Localization.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/SVGPath.h"
#include "ui/SVGPathView.h"
#include "ui/StyledButton.h"
#include "ui/ToolTipView.h"

namespace orvane {

StyledButton* titleBarImageButton(const QString& image, QWidget* parent) {
    auto* button = new StyledButton(ButtonStyle::chromeless(false), parent);
    button->setImageLabel(image, {16, 16}, &palette::IconColor);
    button->setFixedSize(24, 24);
    return button;
}

void addTrailing(QHBoxLayout* row, QWidget* widget) {
    row->addWidget(widget);
    // The padding follows every widget, so the cluster ends with a gap as well.
    row->addSpacing(int(metrics::mediumPadding));
}

PageTitleButtons makePageTitleButtons(const std::vector<QWidget*>& before) {
    PageTitleButtons buttons;
    // The container is made without a parent, so whoever receives it takes ownership; the widgets
    // added below are reparented into it by the layout.
    buttons.widget = new QWidget;
    auto* row = new QHBoxLayout(buttons.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buttons.commands = new PageCommandRow(buttons.widget);
    row->addWidget(buttons.commands);
    for (QWidget* widget : before) {
        addTrailing(row, widget);
    }
    buttons.reload = titleBarImageButton("Redo", buttons.widget);
    ToolTipView::attach(*buttons.reload,
                        QString::fromStdString(platform::localized("Library.Redo")));
    addTrailing(row, buttons.reload);
    buttons.help = titleBarImageButton("QuestionCircle", buttons.widget);
    ToolTipView::attach(*buttons.help, QString::fromStdString(platform::localized("Shell.Help")));
    addTrailing(row, buttons.help);
    return buttons;
}

PageCommandRow::PageCommandRow(QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
}

void PageCommandRow::setCommands(const std::vector<BrowserWindowCommandConfig>& commands,
                                 BrowserViewModel& page) {
    // For example, three calls in one turn of the event loop queue a single rebuild, which uses
    // the third list and page.
    const bool scheduled = m_pending.has_value();
    m_pending = commands;
    m_page = &page;
    if (!scheduled) {
        QMetaObject::invokeMethod(this, &PageCommandRow::rebuild, Qt::QueuedConnection);
    }
}

const std::vector<StyledButton*>& PageCommandRow::buttons() {
    // With nothing pending the current buttons come back unchanged.
    rebuild();
    return m_buttons;
}

void PageCommandRow::rebuild() {
    if (!m_pending) {
        return;
    }
    // The list is moved out and the pending slot cleared before any widget is touched, so a
    // setCommands call made during this rebuild queues a fresh one.
    const std::vector<BrowserWindowCommandConfig> commands = std::move(*m_pending);
    m_pending.reset();
    // Deleting a widget takes it out of the layout; the loop below then frees the spacer items
    // that remain.
    for (auto* button : m_buttons)
        delete button;
    m_buttons.clear();
    while (m_row->count() > 0)
        delete m_row->takeAt(0);
    // Each click checks this guarded pointer, so a click after the view model is destroyed does
    // nothing.
    QPointer<BrowserViewModel> target = m_page;
    for (const auto& command : commands) {
        auto* button = new StyledButton(ButtonStyle::chromeless(false), this);
        // A command without an icon still gets its (empty) button, so the row keeps its order.
        auto* icon = new SVGPathView(SVGPath(QString::fromStdString(command.icon.value_or(""))));
        icon->setFixedSize(16, 16);
        button->setLabelWidget(icon);
        button->setFixedSize(24, 24);
        if (command.tooltip)
            ToolTipView::attach(*button, QString::fromStdString(*command.tooltip));
        const std::string method = command.callback.value_or("console.log");
        connect(button, &StyledButton::clicked, this, [target, method] {
            // The page function runs with an empty argument string.
            if (target)
                target->native().evaluateJavaScriptOnMain(PageRef(&target->page()), method, "");
        });
        addTrailing(m_row, button);
        m_buttons.push_back(button);
    }
    // Lets the enclosing title bar lay itself out again for the row's new width.
    updateGeometry();
    emit rebuilt();
}

}  // namespace orvane
