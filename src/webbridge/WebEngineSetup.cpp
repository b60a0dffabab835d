#include "webbridge/WebEngineSetup.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "platform/DataFolderAsText.h"

namespace orvane {

namespace {
class ApplicationSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};
}  // namespace

void prepareWebEngine() {
    if (!QWebEngineUrlScheme::schemeByName(kApplicationScheme).name().isEmpty()) {
        return;
    }
    QWebEngineUrlScheme scheme(kApplicationScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::nameDataFolder();
}

}  // namespace orvane

namespace orvane {

void installApplicationSchemeHandler(QWebEngineProfile* profile) {
    if (profile->urlSchemeHandler(kApplicationScheme)) {
        return;
    }
    profile->installUrlSchemeHandler(kApplicationScheme, new ApplicationSchemeHandler(profile));
}

}  // namespace orvane
