#include "platform/Workspace.h"

#include <filesystem>
#include <functional>
#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "platform/FileUrl.h"
#include "platform/Localization.h"
#include "platform/Services.h"

namespace orvane::platform {

namespace {

// The freedesktop file manager interface that file managers offer on the session bus.
constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
// Long enough for a file manager that the bus has to start first.
constexpr int kShowItemsTimeoutMs = 10000;

using Failed = std::function<void()>;

// The alert for an open that nothing took; `shown` is what the user can copy and open himself.
Failed alertNothingOpened(const char* titleKey, const char* messageKey, std::string shown) {
    return [titleKey, messageKey, shown = std::move(shown)] {
        dialogs().showAlert(localized(titleKey), localizedFormat(messageKey, {shown}));
    };
}

Failed addressNotOpened(const std::string& url) {
    return alertNothingOpened("Workspace.AddressNotOpened", "Workspace.AddressNotOpenedMessage",
                              url);
}

// Hands the URL to xdg-open and watches its exit status: xdg-open exits with a failure when no
// handler took the URL. Its output is thrown away: on a desktop without a handler it prints a
// line for every browser it tried. Qt's own way serves where xdg-open is missing.
void openWithDesktop(const QString& url, Failed failed) {
    auto* opener = new QProcess();
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             failed();
                         }
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, url, failed](QProcess::ProcessError error) {
                         // Every other error ends in `finished` as well.
                         if (error != QProcess::FailedToStart) {
                             return;
                         }
                         if (!QDesktopServices::openUrl(QUrl(url))) {
                             failed();
                         }
                         opener->deleteLater();
                     });
    opener->start();
}

}  // namespace

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> bus) : m_bus(std::move(bus)) {}

bool DesktopWorkspace::openUrl(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) {
        addressNotOpened(url)();
        return false;
    }
    const QString address = parsed.toString(QUrl::FullyEncoded);
    openWithDesktop(address, addressNotOpened(address.toStdString()));
    return true;
}

bool DesktopWorkspace::openFile(const std::string& path) {
    openWithDesktop(
        QString::fromLatin1(fileUrl(path)),
        alertNothingOpened("Workspace.FileNotOpened", "Workspace.FileNotOpenedMessage", path));
    return true;
}

bool DesktopWorkspace::revealFile(const std::string& path) {
    std::error_code error;
    auto file = std::filesystem::absolute(path, error);
    if (error) {
        file = path;
    }
    const QString folder = QString::fromLatin1(fileUrl(file.parent_path()));
    Failed failed =
        alertNothingOpened("Workspace.FileNotShown", "Workspace.FileNotOpenedMessage", path);
    const QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openWithDesktop(folder, std::move(failed));
        return true;
    }
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerInterface, QStringLiteral("ShowItems"));
    // The items as URIs, and no start-up notification id.
    showItems << QStringList{QString::fromLatin1(fileUrl(file))} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItems, kShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, failed = std::move(failed)](QDBusPendingCallWatcher* call) {
                         if (call->isError()) {
                             openWithDesktop(folder, failed);
                         }
                         call->deleteLater();
                     });
    return true;
}

}  // namespace orvane::platform
