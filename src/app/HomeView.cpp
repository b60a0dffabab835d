#include "app/HomeView.h"

#include <QLabel>
#include <QStackedLayout>

#include "app/HomeViewModel.h"
#include "bridge/BrowserViewModel.h"
#include "bridge/WebView.h"
#include "client/Client.h"
#include "platform/Localization.h"

namespace orvane {

HomeView::HomeView(HomeViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setMinimumSize(383, 560);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto* library = model.browserManager();
    m_library = new WebView(library, library->webView(), this);
    m_loading = new QLabel(QString::fromStdString(platform::localized("Global.Loading")), this);
    m_loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_library);
    m_stack->addWidget(m_loading);

    showInitialing(model.isInitialing());
    connect(&model, &HomeViewModel::isInitialingChanged, this, &HomeView::showInitialing);
}

bool HomeView::isShowingLibrary() const {
    return m_stack->currentWidget() == m_library;
}

QSize HomeView::sizeHint() const {
    return {420, 680};
}

void HomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_model.client().start();
    }
}

void HomeView::showInitialing(bool initialing) {
    m_stack->setCurrentWidget(initialing ? static_cast<QWidget*>(m_loading) : m_library);
}

}  // namespace orvane
