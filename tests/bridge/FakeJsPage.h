#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "bridge/JsPage.h"

namespace orvane::test {

// A page that runs nothing: it records the scripts it is asked to evaluate, and a test posts
// messages and navigation events in its place.
class FakeJsPage : public JsPage {
public:
    explicit FakeJsPage(QUrl url = QUrl("https://service.test/library")) : m_url(std::move(url)) {}

    void evaluateJavaScript(const QString& script, ErrorHandler onError) override {
        scripts.append(script);
        if (!failure.isEmpty() && onError) {
            onError(failure);
        }
    }
    QUrl url() const override { return m_url; }
    void load(const QUrl& url) override {
        loaded.append(url);
        m_url = url;
    }
    void reload() override { ++reloads; }

    void setUrl(const QUrl& url) { m_url = url; }
    // Posted by the document shown now.
    void post(const json::Json& body) { receiveScriptMessage(body, {document(), url()}); }
    void start() { emit loadStarted(); }
    void finish(bool ok) { emit loadFinished(ok); }
    void showTitle(const QString& title) { setTitle(title); }

    QStringList scripts;
    QList<QUrl> loaded;
    int reloads = 0;
    // When set, every evaluation reports this error.
    QString failure;

private:
    QUrl m_url;
};

}  // namespace orvane::test
