#include "app/LibraryTitlebarView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "app/PageCommandRow.h"
#include "app/TitleBar.h"
#include "app/ToolsMenuView.h"
#include "bridge/BrowserViewModel.h"
#include "client/Client.h"
#include "platform/Localization.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

QString text(const char* key) {
    return QString::fromStdString(platform::localized(key));
}

}  // namespace

LibraryTitlebarView::LibraryTitlebarView(HomeViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    m_leftRow = new PageCommandRow;

    m_tools = new StyledToggle(ToggleStyle::metroFlat, QString());
    m_tools->setImageLabel("Tools", {16, 16}, &palette::IconColor);
    m_tools->setFixedSize(24, 24);
    ToolTipView::attach(*m_tools, text("Sidebar.Tools"));
    connect(m_tools, &StyledToggle::toggled, this, &LibraryTitlebarView::showMenu);

    const PageTitleButtons right = makePageTitleButtons({m_tools});
    m_rightRow = right.commands;
    m_reload = right.reload;
    connect(m_reload, &StyledButton::clicked, this, [this] { m_model.browserManager()->reload(); });
    m_help = right.help;
    connect(m_help, &StyledButton::clicked, this, &LibraryTitlebarView::askHelp);

    m_bar = new TitleBar(QString(), m_leftRow, right.widget, Qt::AlignLeft, std::nullopt, {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bar);
    setFixedHeight(int(metrics::titleBarHeight));

    auto& page = *model.browserManager();
    m_leftRow->setCommands(model.leftCommands(), page);
    m_rightRow->setCommands(model.rightCommands(), page);
    connect(&model, &HomeViewModel::leftCommandsChanged, this,
            [this, &page] { m_leftRow->setCommands(m_model.leftCommands(), page); });
    connect(&model, &HomeViewModel::rightCommandsChanged, this,
            [this, &page] { m_rightRow->setCommands(m_model.rightCommands(), page); });
    setVisible(!model.hiddenTitle());
    connect(&model, &HomeViewModel::hiddenTitleChanged, this,
            [this](bool hidden) { setVisible(!hidden); });
}

const std::vector<StyledButton*>& LibraryTitlebarView::leftButtons() const {
    return m_leftRow->buttons();
}

const std::vector<StyledButton*>& LibraryTitlebarView::rightButtons() const {
    return m_rightRow->buttons();
}

void LibraryTitlebarView::askHelp() {
    m_model.client().openDocument("/document",
                                  pageHelpDocument(m_model.browserManager()->page().url()));
}

void LibraryTitlebarView::showMenu(bool shown) {
    m_model.setIsSidebarToolSelected(shown);
    if (!shown) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, int(metrics::smallPadding), 0, int(metrics::smallPadding));
        m_menu = new ToolsMenuView(m_popup);
        layout->addWidget(m_menu);
        m_popup->installEventFilter(this);
        connect(m_popup, &QObject::destroyed, this, [this] { m_popup = nullptr; });
    }
    m_popup->adjustSize();
    const QPoint below = m_tools->mapToGlobal(QPoint(m_tools->width() / 2, m_tools->height()));
    m_popup->move(below.x() - m_popup->width() / 2, below.y());
    m_popup->show();
}

bool LibraryTitlebarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_popup && event->type() == QEvent::Hide && m_tools->isChecked()) {
        // Dismissed by a click outside: the toggle and the flag follow.
        m_tools->setChecked(false);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvane
