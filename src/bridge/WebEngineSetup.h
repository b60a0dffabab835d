#pragma once

// Setting up the web engine for the application's pages. Call before the Qt application object is
// made (the engine reads both at its start).
namespace orvane {

// The application's own URL scheme.
inline constexpr const char* kApplicationScheme = "orvane";

// Registers the application's scheme with the web engine, so that a page's navigation to one of
// its addresses reaches the page's navigation decision, and lets the engine share its rendering
// context with the widgets.
void prepareWebEngine();

}  // namespace orvane
