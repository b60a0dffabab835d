/*
 * Builds a browser window's root widget: it keeps the view model's id as its browserId and fills
 * itself, edge to edge, with a web view on that model's page.
 */
#include "app/BrowserWindowContent.h"

#include <QVBoxLayout>

#include "bridge/BrowserViewModel.h"
#include "bridge/WebView.h"

namespace orvane {

BrowserWindowContent::BrowserWindowContent(BrowserViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_browserId(QString::fromStdString(viewModel.id())) {
    setMinimumSize(383, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WebView(&viewModel, viewModel.webView(), this));
}

}  // namespace orvane
