/*
 * Lets Qt reach the user's data, config and cache folders when their names are bytes that do not
 * survive a trip through text. A name that does is used as it is; otherwise folderAsText opens the
 * folder once and names it by its /proc/self/fd entry. DataFolderAsText swaps XDG_DATA_HOME to
 * that name while it lives.
 */
#include "platform/DataFolderAsText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "platform/StandardPaths.h"

namespace orvane::platform {

namespace {

// Whether the bytes come back from text as themselves: Qt takes file names as text.
bool readsAsText(const QByteArray& bytes) {
    // Valid UTF-8 comes back as the same bytes; a stray byte such as 0xFF comes back as others.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace

QString folderAsText(const std::filesystem::path& folder) {
    const QByteArray bytes = QByteArray::fromStdString(folder.string());
    if (readsAsText(bytes)) {
        return QFile::decodeName(bytes);
    }
    static std::mutex mutex;
    // Keyed by the byte name, so each folder is opened once and every later call returns the same
    // descriptor; none is ever closed.
    static std::map<std::string, int> opened;
    std::lock_guard lock(mutex);
    auto found = opened.find(folder.string());
    if (found == opened.end()) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            // Callers take the empty name as no folder to use.
            return {};
        }
        found = opened.emplace(folder.string(), fd).first;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(found->second);
}

void nameDataFolder() {
    const std::string data = dataDirectory().string();
    // An existing value is left alone, since it already names the folder.
    if (std::getenv("XDG_DATA_HOME") == nullptr && !readsAsText(QByteArray::fromStdString(data))) {
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
}

void keepQtFilesInTheUsersFolders() {
    if (!readsAsText(QByteArray::fromStdString(cachesDirectory().string()))) {
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    }
    const std::filesystem::path config = configDirectory();
    if (!readsAsText(QByteArray::fromStdString(config.string()))) {
        // Made as a new folder of the user's own would be: private.
        ::mkdir(config.c_str(), 0700);
        const QString text = folderAsText(config);
        // A folder that cannot be made: nothing Qt writes there is written anywhere.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           text.isEmpty() ? QStringLiteral("/dev/null") : text);
    }
}

DataFolderAsText::DataFolderAsText() {
    const std::filesystem::path data = dataDirectory();
    if (readsAsText(QByteArray::fromStdString(data.string()))) {
        return;
    }
    const QString text = folderAsText(data);
    if (text.isEmpty()) {
        return;
    }
    // Set only when the variable was changed, so the destructor restores nothing otherwise.
    m_restore = data.string();
    ::setenv("XDG_DATA_HOME", QFile::encodeName(text).constData(), 1);
}

DataFolderAsText::~DataFolderAsText() {
    if (!m_restore.empty()) {
        ::setenv("XDG_DATA_HOME", m_restore.c_str(), 1);
    }
}

}  // namespace orvane::platform
