/*
 * Registers the application's scheme with host syntax and no default port, then enables OpenGL
 * context sharing.
 */
#include "bridge/WebEngineSetup.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace orvane {

void prepareWebEngine() {
    // A non-empty name means the scheme is already registered, so a repeated call returns without
    // doing anything.
    if (!QWebEngineUrlScheme::schemeByName(kApplicationScheme).name().isEmpty()) {
        return;
    }
    QWebEngineUrlScheme scheme(kApplicationScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace orvane
