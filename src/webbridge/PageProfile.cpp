#include "webbridge/PageProfile.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QWebEngineProfile>

#include "platform/DataFolderAsText.h"
#include "platform/Log.h"
#include "platform/QtMessages.h"
#include "platform/StandardPaths.h"
#include "webbridge/WebEngineSetup.h"

namespace orvane {

namespace {

QWebEngineProfile* g_shared = nullptr;

// How long the end of the program waits for the engine to write what pages keep.
constexpr std::chrono::seconds kStorageWriteWait{10};

// The engine's shader cache in the storage folder: its GPU side keeps the files open for the whole
// run and closes them only at the engine's own shutdown, which comes after the wait. A cache the
// engine fills again, nothing a page keeps.
constexpr const char* kShaderCache = "GPUCache";

// Whether this process holds a file open below the storage folder that holds what pages keep: any
// but the shader cache's.
bool holdsKeptFileBelow(const std::filesystem::path& storage) {
    const std::filesystem::path shaderCache = storage / kShaderCache;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code unreadable;
        const std::filesystem::path target =
            std::filesystem::read_symlink(entry->path(), unreadable);
        if (!unreadable && platform::isInsideFolder(storage, target) && target != shaderCache &&
            !platform::isInsideFolder(shaderCache, target)) {
            return true;
        }
    }
    return false;
}

// As the profile goes, the engine writes what its pages keep and has not yet written (a cookie
// set in the last seconds among it) on threads of its own, and closes those files of its storage
// folder once that is done; its own shutdown, which comes next, does not wait for them, and on a
// loaded machine ended the process before a cookie was written. So those files are waited for,
// for a while at most.
void deleteShared() {
    std::error_code unresolved;
    const std::filesystem::path storage =
        g_shared->isOffTheRecord()
            ? std::filesystem::path()
            : std::filesystem::canonical(
                  QFile::encodeName(g_shared->persistentStoragePath()).toStdString(), unresolved);
    delete g_shared;
    g_shared = nullptr;
    const QDeadlineTimer deadline(kStorageWriteWait);
    while (!storage.empty() && holdsKeptFileBelow(storage) && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

// The engine's own storage folder for a profile of that name, which it writes to while the
// profile is made, made private first; empty when it cannot be had that way, as `refusal` says.
std::filesystem::path storageFolder(platform::FolderRefusal& refusal) {
    const std::filesystem::path data = platform::dataDirectory();
    const std::filesystem::path application =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .toStdString();
    if (!platform::isInsideFolder(data, application)) {
        refusal = {application, "it does not lie in the data folder " + data.string()};
        return {};
    }
    return platform::privateFolder(
        data,
        application.lexically_normal().lexically_relative(data.lexically_normal()) / "QtWebEngine" /
            PageProfile::kName,
        &refusal);
}

}  // namespace

std::unique_ptr<QWebEngineProfile> PageProfile::make() {
    // The engine writes below the data folder Qt names as the profile is made: a folder whose name
    // is no text is given to Qt by descriptor, so that nothing is made under another name.
    const platform::DataFolderAsText named;
    platform::FolderRefusal storageRefusal;
    platform::FolderRefusal cacheRefusal;
    const std::filesystem::path storage = storageFolder(storageRefusal);
    const std::filesystem::path cache = platform::privateFolder(
        platform::cachesDirectory(), std::filesystem::path("orvane") / kName, &cacheRefusal);
    if (storage.empty()) {
        ORVANE_LOG_ERROR(
            "keep the pages' cookies and storage for this run only: no private folder "
            "for them under " +
            platform::dataDirectory().string() + " (" + storageRefusal.text() + ")");
    }
    if (cache.empty()) {
        ORVANE_LOG_ERROR("keep the pages' cache in memory: no private folder for it under " +
                         platform::cachesDirectory().string() + " (" + cacheRefusal.text() + ")");
    }
    std::unique_ptr<QWebEngineProfile> profile;
    if (storage.empty()) {
        profile = std::make_unique<QWebEngineProfile>();
        // Off the record the engine still makes a few folders for the run in the storage path,
        // which would default to a place below the data folder just found unsafe: they go to the
        // private cache folder, or nowhere when there is none (no folder can be made in
        // /dev/null).
        profile->setPersistentStoragePath(cache.empty() ? QStringLiteral("/dev/null")
                                                        : platform::folderAsText(cache));
    } else {
        profile = std::make_unique<QWebEngineProfile>(QString::fromLatin1(kName));
        profile->setPersistentStoragePath(platform::folderAsText(storage));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        if (cache.empty()) {
            profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        } else {
            profile->setCachePath(platform::folderAsText(cache));
        }
    }
    installApplicationSchemeHandler(profile.get());
    // The engine has started, and read where to start its processes from.
    platform::forgetWebEngineLauncher();
    return profile;
}

QWebEngineProfile* PageProfile::shared() {
    if (!g_shared) {
        g_shared = make().release();
        // Registered after the web engine's own clean-up (which making the profile set up), so
        // it runs first: the routines run last in, first out.
        qAddPostRoutine(deleteShared);
    }
    return g_shared;
}

}  // namespace orvane
