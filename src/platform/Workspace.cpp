#include "platform/Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace orvane::platform {

namespace {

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

bool DesktopWorkspace::openUrl(const std::string& url) {
    return openWithDesktop(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool DesktopWorkspace::openFile(const std::string& path) {
    return openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool DesktopWorkspace::revealFile(const std::string& path) {
    // No portable "select in file manager": open the folder that holds the file.
    const QFileInfo info(QString::fromStdString(path));
    return openWithDesktop(QUrl::fromLocalFile(info.absolutePath()));
}

}  // namespace orvane::platform
