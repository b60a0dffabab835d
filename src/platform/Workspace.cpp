#include "platform/Workspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace orvane::platform {

namespace {

// The freedesktop file manager interface that file managers offer on the session bus.
constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
// Long enough for a file manager that the bus has to start first.
constexpr int kShowItemsTimeoutMs = 10000;

// Hands the URL to the desktop through xdg-open, with its output thrown away: on a desktop
// without a handler it prints a line for every browser it tried. Qt's own way serves where
// xdg-open is missing.
bool openWithDesktop(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({url.toString(QUrl::FullyEncoded)});
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    return opener.startDetached() || QDesktopServices::openUrl(url);
}

}  // namespace

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> bus) : m_bus(std::move(bus)) {}

bool DesktopWorkspace::openUrl(const std::string& url) {
    return openWithDesktop(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool DesktopWorkspace::openFile(const std::string& path) {
    return openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool DesktopWorkspace::revealFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return openWithDesktop(folder);
    }
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerInterface, QStringLiteral("ShowItems"));
    // The items as URIs, and no start-up notification id.
    showItems
        << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}
        << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItems, kShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* call) {
                         if (call->isError()) {
                             openWithDesktop(folder);
                         }
                         call->deleteLater();
                     });
    return true;
}

}  // namespace orvane::platform
