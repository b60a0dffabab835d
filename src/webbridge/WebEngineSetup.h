#pragma once

// Setting up the web engine for the application's pages. Call before the Qt application object is
// made (the engine reads both at its start).
class QWebEngineProfile;

namespace orvane {

// The application's own URL scheme.
inline constexpr const char* kApplicationScheme = "orvane";

// Registers the application's scheme with the web engine, so that a page's navigation to one of
// its addresses reaches the page's navigation decision, and lets the engine share its rendering
// context with the widgets. Before the application object and any other thread: it may name the
// data folder in the environment (nameDataFolder).
void prepareWebEngine();

// Serves the application's scheme in a page profile: navigations to it are decided (and refused)
// by the page before they load, so every request that gets here fails. Without a handler the
// engine would not let a page navigate to the scheme at all. Idempotent; main thread.
void installApplicationSchemeHandler(QWebEngineProfile* profile);

}  // namespace orvane
