#pragma once

#include <filesystem>
#include <string>

#include <QStringList>
#include <QtGlobal>

// Qt's and the web engine's own messages on the terminal. A normal run shows the application's own
// lines and nothing else: Qt's debug and info categories are switched off (the web engine's
// start-up dump among them), Qt's warnings and the console messages of pages are dropped, and
// Qt's critical messages become lines of the application's log (file and terminal alike). The web
// engine (Chromium, whose processes write to the terminal directly) is told to log nothing below a
// fatal error (unless it is run by root with its sandbox on: it then ends the process at its start
// with a line of its own, the only one to say why). The environment variable ORVANE_DEBUG, set to
// anything but empty or "0", leaves all of it as Qt and the engine have it; QT_LOGGING_RULES still
// overrides the categories, and a --log-level in QTWEBENGINE_CHROMIUM_FLAGS or after
// --webEngineArgs the engine's level.
namespace orvane::platform {

inline constexpr const char* kDebugVariable = "ORVANE_DEBUG";

// The web engine's switch that keeps its errors, warnings and notes off the terminal.
inline constexpr const char* kQuietWebEngineSwitch = "--log-level=3";

// Whether the switch reaches the web engine as it is through QTWEBENGINE_CHROMIUM_FLAGS, whose
// reader takes every double quote for a quote, never for a character.
bool isPassableWebEngineSwitch(const QString& engineSwitch);

// Hands the web engine the switches given after --webEngineArgs: QTWEBENGINE_CHROMIUM_FLAGS gets
// them after what it holds, each as its reader takes it apart again (one with a space, or an empty
// one, quoted). The engine reads its switches from there alone once it is set, as quietQtMessages
// sets it. Switches that are not passable are left out. Call before the Qt application is made and
// before quietQtMessages, which looks among them for the one that turns the engine's sandbox off.
void passWebEngineSwitches(const QStringList& switches);

// Whether ORVANE_DEBUG asks for Qt's messages.
bool qtDebugRequested();

// Installs the filter in front of the message handler in place now and quiets the web engine
// (`debug` false), or leaves everything as it is (`debug` true). Call first thing in main, before
// the Qt application is made.
void quietQtMessages(bool debug = qtDebugRequested());

// Has the web engine start its own processes through `launcher` (a program that sends their
// standard error nowhere, then runs the engine's program): libraries inside them print there
// directly, whatever the engine's level (fontconfig, which cannot read its configuration inside
// the engine's sandbox). Not with `debug`, nor when QTWEBENGINEPROCESS_PATH names the engine's
// program already, nor when there is no launcher. Call before the engine is started (the first
// profile); forgetWebEngineLauncher() then takes the setting out of the environment again, so
// that no program started later inherits it.
void quietWebEngineProcesses(const std::filesystem::path& launcher,
                             bool debug = qtDebugRequested());
void forgetWebEngineLauncher();

// While it lives, a fatal message of Qt ends the process with one line naming the display platform
// and Qt's reason, and status 1, in place of Qt's abort: Qt ends the process so when a platform it
// found cannot be started while the application is made. Other messages go where they went. The
// platform is the one Qt is given, as QT_QPA_PLATFORM names it (empty: Qt's own choice).
class DisplayPlatformStart {
public:
    explicit DisplayPlatformStart(std::string platform);
    ~DisplayPlatformStart();
    // Once the application is made: a platform that started without a screen (the frame buffer
    // platform without a frame buffer) ends the process the same way, with status 1, as Qt would
    // abort at the first window.
    void requireScreen() const;
    DisplayPlatformStart(const DisplayPlatformStart&) = delete;
    DisplayPlatformStart& operator=(const DisplayPlatformStart&) = delete;

private:
    QtMessageHandler m_previous;
};

}  // namespace orvane::platform
