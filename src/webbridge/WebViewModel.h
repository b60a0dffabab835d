#pragma once

#include <memory>

#include <QObject>
#include <QString>

namespace orvane {

class BridgePage;
class DragWebView;
class Native;

// The service client's page-less web view: the same page settings as a page window, but no bridge
// and never shown. Only ever told to reload. Main thread only.
class WebViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
    Q_PROPERTY(bool canGoForward READ canGoForward CONSTANT)
    Q_PROPERTY(bool canReload READ canReload CONSTANT)

public:
    explicit WebViewModel(Native& native, QObject* parent = nullptr);
    ~WebViewModel() override;

    QString title() const { return QString(); }
    bool isLoading() const { return true; }
    bool canGoBack() const { return true; }
    bool canGoForward() const { return true; }
    bool canReload() const { return true; }

    BridgePage& page() const { return *m_page; }
    DragWebView* webView() const;
    void reload();

private:
    std::unique_ptr<BridgePage> m_page;
};

}  // namespace orvane
