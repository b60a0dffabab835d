#include "app/WebBrowserView.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/PageCommandRow.h"
#include "platform/Localization.h"
#include "ui/BusySpinner.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ToolTipView.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/WebView.h"

namespace orvane {

namespace {

constexpr QSize kMinimumSize(385, 616);

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, palette::Gray2Color.resolve());
    line->setPalette(colours);
    auto* halfOpacity = new QGraphicsOpacityEffect(line);
    halfOpacity->setOpacity(0.5);
    line->setGraphicsEffect(halfOpacity);
    return line;
}

}  // namespace

WebBrowserView::WebBrowserView(BrowserViewModel& web, std::string id, TitleBar::HelpAction help,
                               QWidget* parent)
    : QWidget(parent),
      m_web(web),
      m_browserId(QString::fromStdString(id)),
      m_helpAction(std::move(help)) {
    setMinimumSize(kMinimumSize);

    m_page = new QWidget(this);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(m_page));
    m_pageView = new WebView(&web, web.webView(), m_page);
    column->addWidget(m_pageView, 1);

    m_leftRow = new PageCommandRow;
    const PageTitleButtons right = makePageTitleButtons();
    m_rightRow = right.commands;
    m_reload = right.reload;
    // Shown and active whatever the page says about reloading.
    connect(m_reload, &StyledButton::clicked, this, [this] { m_web.reload(); });
    m_help = right.help;
    connect(m_help, &StyledButton::clicked, this, &WebBrowserView::askHelp);

    m_bar = new TitleBar(QString(), m_leftRow, right.widget, Qt::AlignLeft, std::nullopt, {}, this);

    m_indicator = new BusySpinner(BusySpinner::Size::small, this);
    m_indicator->setRunning(web.isLoading());
    connect(&web, &BrowserViewModel::isLoadingChanged, m_indicator, &BusySpinner::setRunning);

    m_leftRow->setCommands(web.leftCommands(), web);
    m_rightRow->setCommands(web.rightCommands(), web);
    connect(&web, &BrowserViewModel::leftCommandsChanged, this,
            [this] { m_leftRow->setCommands(m_web.leftCommands(), m_web); });
    connect(&web, &BrowserViewModel::rightCommandsChanged, this,
            [this] { m_rightRow->setCommands(m_web.rightCommands(), m_web); });
    // The rows rebuild later, at most once per pass of the event loop; the bar then takes its
    // new size.
    connect(m_leftRow, &PageCommandRow::rebuilt, this, &WebBrowserView::place);
    connect(m_rightRow, &PageCommandRow::rebuilt, this, &WebBrowserView::place);
    connect(&web, &BrowserViewModel::isShowTitleBarChanged, this, &WebBrowserView::place);
    // The window is named after the page it shows.
    setWindowTitle(web.title());
    connect(&web, &BrowserViewModel::titleChanged, this, &QWidget::setWindowTitle);
    place();
}

const std::vector<StyledButton*>& WebBrowserView::leftButtons() const {
    return m_leftRow->buttons();
}

const std::vector<StyledButton*>& WebBrowserView::rightButtons() const {
    return m_rightRow->buttons();
}

void WebBrowserView::askHelp() {
    if (m_helpAction)
        m_helpAction(pageHelpDocument(m_web.url()));
}

QSize WebBrowserView::sizeHint() const {
    return kMinimumSize;
}

bool WebBrowserView::event(QEvent* event) {
    // Each time the window comes up the keyboard goes to the page, not to the first button of
    // the title bar.
    if (event->type() == QEvent::Show) {
        m_pageView->setFocus();
    }
    // The title bar's content changed its size: it keeps to the trailing corner at its new size.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void WebBrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void WebBrowserView::place() {
    // The window's own frame lies outside this view, so a shown title bar lies over the page.
    const int top = m_web.isShowTitleBar() ? 0 : int(metrics::titleBarHeight);
    m_page->setGeometry(0, top, width(), std::max(0, height() - top));
    const QSize bar = m_bar->sizeHint();
    // Over the page, the bar keeps clear of the page's scroll bar.
    const int clearance = top == 0 ? int(metrics::pageScrollBarClearance) : 0;
    m_bar->setGeometry(width() - clearance - bar.width(), 0, bar.width(), bar.height());
    m_indicator->move(int(metrics::cornerOverlayInset), int(metrics::largePadding));
    m_bar->raise();
    m_indicator->raise();
}

}  // namespace orvane
