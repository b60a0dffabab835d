#pragma once

#include <QString>
#include <QWidget>

namespace orvane {

class BrowserViewModel;

// The root of a browser window: the page of the browser view model kept under the window's
// browser id. The window's close handling reads the id back through the "browserId" property,
// which every browser window root provides.
class BrowserWindowContent : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString browserId READ browserId CONSTANT)

public:
    BrowserWindowContent(BrowserViewModel& viewModel, QWidget* parent = nullptr);

    QString browserId() const { return m_browserId; }

private:
    QString m_browserId;
};

}  // namespace orvane
