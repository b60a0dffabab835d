/*
 * Sets the web engine up in two stages around the making of the Qt application object.
 * prepareWebEngine registers the application's scheme, asks Qt for shared OpenGL contexts and
 * names the data folder. chooseWebViewDrawing then reads the renderer through that shared context
 * and picks Qt's software graphics API when the renderer is Mesa's llvmpipe or softpipe.
 * installApplicationSchemeHandler gives a profile a handler that refuses every request to the
 * scheme.
 */
#include "webbridge/WebEngineSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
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
    // A second call is skipped: an unregistered name gives back a scheme whose name is empty.
    if (!QWebEngineUrlScheme::schemeByName(kApplicationScheme).name().isEmpty()) {
        return;
    }
    QWebEngineUrlScheme scheme(kApplicationScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Without it there is no globalShareContext for openGlRenderer to read.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::nameDataFolder();
}

QByteArray openGlRenderer() {
    // The context Qt made for sharing with the web views (prepareWebEngine asks for it).
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) {
        return {};
    }
    // makeCurrent needs a surface, and one made with the context's own format fits it.
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!shared->makeCurrent(&surface)) {
        return {};
    }
    const auto* name = shared->functions()->glGetString(GL_RENDERER);
    // A null string becomes an empty text, which isSoftwareRenderer reads as not software.
    QByteArray renderer(name ? reinterpret_cast<const char*>(name) : "");
    shared->doneCurrent();
    return renderer;
}

bool isSoftwareRenderer(const QByteArray& renderer) {
    return renderer.contains("llvmpipe") || renderer.contains("softpipe");
}

void chooseWebViewDrawing() {
    static bool chosen = false;
    if (chosen) {
        return;
    }
    // Set before the checks, so a call that leaves Qt's choice in place also counts as the one
    // choice.
    chosen = true;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
        !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        return;
    }
    // An empty renderer, where there is no OpenGL, matches neither name and keeps Qt's default.
    if (isSoftwareRenderer(openGlRenderer())) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

}  // namespace orvane

namespace orvane {

void installApplicationSchemeHandler(QWebEngineProfile* profile) {
    if (profile->urlSchemeHandler(kApplicationScheme)) {
        return;
    }
    // Parented to the profile, the handler goes when the profile does.
    profile->installUrlSchemeHandler(kApplicationScheme, new ApplicationSchemeHandler(profile));
}

}  // namespace orvane
