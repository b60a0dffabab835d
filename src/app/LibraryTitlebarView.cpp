#include "app/LibraryTitlebarView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "app/TitleBar.h"
#include "app/ToolsMenuView.h"
#include "bridge/BrowserViewModel.h"
#include "bridge/Native.h"
#include "bridge/PageRef.h"
#include "client/Client.h"
#include "platform/Localization.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/SVGPath.h"
#include "ui/SVGPathView.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

QString text(const char* key) {
    return QString::fromStdString(platform::localized(key));
}

StyledButton* iconButton(const QString& image, QWidget* parent) {
    auto* button = new StyledButton(ButtonStyle::chromeless(false), parent);
    button->setImageLabel(image, {16, 16}, &palette::IconColor);
    button->setFixedSize(24, 24);
    return button;
}

void addTrailing(QHBoxLayout* row, QWidget* widget) {
    row->addWidget(widget);
    row->addSpacing(int(metrics::mediumPadding));
}

}  // namespace

LibraryTitlebarView::LibraryTitlebarView(HomeViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* left = new QWidget;
    m_leftRow = new QHBoxLayout(left);
    m_leftRow->setContentsMargins(0, 0, 0, 0);
    m_leftRow->setSpacing(0);

    auto* right = new QWidget;
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(0);
    auto* commands = new QWidget(right);
    m_rightRow = new QHBoxLayout(commands);
    m_rightRow->setContentsMargins(0, 0, 0, 0);
    m_rightRow->setSpacing(0);
    rightRow->addWidget(commands);

    m_tools = new StyledToggle(ToggleStyle::metroFlat, QString(), right);
    m_tools->setImageLabel("Tools", {16, 16}, &palette::IconColor);
    m_tools->setFixedSize(24, 24);
    ToolTipView::attach(*m_tools, text("Sidebar.Tools"));
    addTrailing(rightRow, m_tools);
    connect(m_tools, &StyledToggle::toggled, this, &LibraryTitlebarView::showMenu);

    m_reload = iconButton("Redo", right);
    ToolTipView::attach(*m_reload, text("Library.Redo"));
    connect(m_reload, &StyledButton::clicked, this, [this] { m_model.browserManager()->reload(); });
    addTrailing(rightRow, m_reload);

    m_help = iconButton("QuestionCircle", right);
    connect(m_help, &StyledButton::clicked, this, &LibraryTitlebarView::askHelp);
    addTrailing(rightRow, m_help);

    m_bar = new TitleBar(QString(), left, right, Qt::AlignLeft, std::nullopt, {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bar);
    setFixedHeight(int(metrics::titleBarHeight));

    rebuild(true);
    rebuild(false);
    connect(&model, &HomeViewModel::leftCommandsChanged, this, [this] { rebuild(true); });
    connect(&model, &HomeViewModel::rightCommandsChanged, this, [this] { rebuild(false); });
    setVisible(!model.hiddenTitle());
    connect(&model, &HomeViewModel::hiddenTitleChanged, this,
            [this](bool hidden) { setVisible(!hidden); });
}

void LibraryTitlebarView::rebuild(bool left) {
    auto& buttons = left ? m_left : m_right;
    QHBoxLayout* row = left ? m_leftRow : m_rightRow;
    for (auto* button : buttons)
        delete button;
    buttons.clear();
    while (row->count() > 0)
        delete row->takeAt(0);
    const auto& commands = left ? m_model.leftCommands() : m_model.rightCommands();
    for (const auto& command : commands) {
        auto* button = new StyledButton(ButtonStyle::chromeless(false), row->parentWidget());
        // A command without an icon still gets its (empty) button, so the row keeps its order.
        auto* icon = new SVGPathView(SVGPath(QString::fromStdString(command.icon.value_or(""))));
        icon->setFixedSize(16, 16);
        button->setLabelWidget(icon);
        button->setFixedSize(24, 24);
        if (command.tooltip)
            ToolTipView::attach(*button, QString::fromStdString(*command.tooltip));
        const std::string method = command.callback.value_or("console.log");
        connect(button, &StyledButton::clicked, this, [this, method] {
            auto* browser = m_model.browserManager();
            browser->native().evaluateJavaScriptOnMain(PageRef(&browser->page()), method, "");
        });
        addTrailing(row, button);
        buttons.push_back(button);
    }
}

void LibraryTitlebarView::askHelp() {
    const QUrl url = m_model.browserManager()->page().url();
    auto document = helpDocument("");
    document.id = url.isEmpty() ? std::string() : url.path().toStdString();
    m_model.client().openDocument("/document", document);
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
