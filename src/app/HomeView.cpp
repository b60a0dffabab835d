#include "app/HomeView.h"

#include <algorithm>

#include <QLabel>
#include <QQuickWidget>
#include <QVBoxLayout>

#include "app/HomeViewModel.h"
#include "app/LibraryTitlebarView.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/WebView.h"
#include "client/Client.h"
#include "platform/Localization.h"
#include "ui/BusySpinner.h"
#include "ui/Fonts.h"
#include "ui/ImageAsset.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/ScalingDotsIndicatorView.h"

namespace orvane {

namespace {

void tint(QWidget& widget, QPalette::ColorRole role, const ThemedColor& colour) {
    QPalette colours = widget.palette();
    colours.setColor(role, colour.resolve());
    widget.setPalette(colours);
}

}  // namespace

HomeView::HomeView(HomeViewModel& model, const QList<QAction*>& primaryActions, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setMinimumSize(383, 560);
    // The web engine draws the page through a scene-graph widget, which it adds once the page's
    // first load begins; a window that has none when it is made would then be destroyed and made
    // again to draw through the same graphics interface (a black flash, a new window id). A hidden
    // one from the start gives the window that interface when it is first made. Where the scene
    // graph draws in software it asks for nothing, and nothing changes.
    auto* graphicsSentinel = new QQuickWidget(this);
    graphicsSentinel->setAttribute(Qt::WA_DontShowOnScreen);
    graphicsSentinel->hide();
    auto* library = model.browserManager();
    m_page = new WebView(library, library->webView(), this);
    m_titleBar = new LibraryTitlebarView(model, primaryActions, this);
    m_spinner = new BusySpinner(BusySpinner::Size::small, this);
    m_spinner->setRunning(model.isBusy());
    connect(&model, &HomeViewModel::isBusyChanged, m_spinner, &BusySpinner::setRunning);

    m_loading = new QWidget(this);
    m_loading->setAutoFillBackground(true);
    tint(*m_loading, QPalette::Window, palette::BackgroundColor);
    auto* column = new QVBoxLayout(m_loading);
    column->setSpacing(0);
    column->addStretch(1);
    auto* logo = new QLabel(m_loading);
    logo->setPixmap(QPixmap::fromImage(ImageAsset::render("Logo", {88, 88})));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(56);
    auto* dots = new ScalingDotsIndicatorView(3, 2, m_loading);
    dots->setDotColor(palette::Gray3Color);
    dots->setFixedSize(60, 30);
    column->addWidget(dots, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* loadingText =
        new QLabel(QString::fromStdString(platform::localized("Global.Loading")), m_loading);
    loadingText->setFont(fonts::loadingFont());
    tint(*loadingText, QPalette::WindowText, palette::Gray5Color);
    column->addWidget(loadingText, 0, Qt::AlignHCenter);
    column->addStretch(1);

    showInitialing(model.isInitialing());
    connect(&model, &HomeViewModel::isInitialingChanged, this, &HomeView::showInitialing);
    // The window's own title bar is outside the content, so the page starts at the top either way.
    place();
}

bool HomeView::isShowingLibrary() const {
    return !m_loading->isVisibleTo(this);
}

QSize HomeView::sizeHint() const {
    return {420, 680};
}

void HomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        // The view itself holds the focus the window hands out when it opens: no button shows a
        // ring before the keyboard is used, and the first Tab reaches the first button.
        setFocus(Qt::OtherFocusReason);
        m_model.client().start();
    }
}

void HomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HomeView::place() {
    m_page->setGeometry(rect());
    m_titleBar->setGeometry(0, 0, std::max(0, width() - int(metrics::pageScrollBarClearance)),
                            int(metrics::titleBarHeight));
    m_spinner->move(int(metrics::cornerOverlayInset), int(metrics::largePadding));
    m_loading->setGeometry(rect());
    m_titleBar->raise();
    m_spinner->raise();
    m_loading->raise();
}

void HomeView::showInitialing(bool initialing) {
    // The library stays built behind the loading screen, so the page can load meanwhile; the
    // loading screen takes every click while it is shown.
    m_loading->setVisible(initialing);
    if (initialing)
        m_loading->raise();
}

}  // namespace orvane
