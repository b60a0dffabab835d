#pragma once

// Setting up the web engine for the application's pages. Call prepareWebEngine before the Qt
// application object is made (the engine reads both at its start), chooseWebViewDrawing after.
class QByteArray;
class QWebEngineProfile;

namespace orvane {

// The application's own URL scheme.
inline constexpr const char* kApplicationScheme = "orvane";

// Registers the application's scheme with the web engine, so that a page's navigation to one of
// its addresses reaches the page's navigation decision, and lets the engine share its rendering
// context with the widgets. Before the application object and any other thread: it may name the
// data folder in the environment (nameDataFolder).
void prepareWebEngine();

// The name of the OpenGL renderer (GL_RENDERER) that web views get, once the Qt application
// object exists; empty where there is no OpenGL. Main thread only.
QByteArray openGlRenderer();

// Whether the OpenGL renderer of that name (GL_RENDERER) draws on the processor: Mesa's software
// drivers (llvmpipe, softpipe), which serve where there is no graphics card (a virtual X server, a
// virtual machine, a remote display).
bool isSoftwareRenderer(const QByteArray& renderer);

// Where OpenGL draws on the processor, has web views, and so the windows that hold them, drawn by
// Qt's software renderer, and the engine's pages with them. Otherwise Qt composes every window
// that holds a web view with OpenGL at each repaint, the whole window each time: on the processor
// that takes milliseconds a repaint on the main thread, and tens of windows repainting (a loading
// spinner each) leave it time for nothing else. Qt's own choice stands where QT_QUICK_BACKEND or
// QSG_RHI_BACKEND names one, and where there is no OpenGL. Call once the Qt application object
// exists and before the first web engine page or view is made; later calls keep the first choice.
// Main thread only.
void chooseWebViewDrawing();

// Serves the application's scheme in a page profile: navigations to it are decided (and refused)
// by the page before they load, so every request that gets here fails. Without a handler the
// engine would not let a page navigate to the scheme at all. Idempotent; main thread.
void installApplicationSchemeHandler(QWebEngineProfile* profile);

}  // namespace orvane
