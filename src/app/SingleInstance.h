#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/StandardPaths.h"

class QLocalServer;
class QLocalSocket;

namespace orvane {

// One running application per user's data, decided by a lock the running instance holds for its
// lifetime: a lock file beside the instance socket in the application's private caches folder,
// where the files it guards are, so that launches from sessions with different runtime folders (or
// none) meet at the same lock; and a lock file in each other folder the application writes (the
// settings folder, the pages' storage folder, the response cache's folder), so that runs with
// another caches folder but one of those in common never run at once either. A later launch hands
// the URLs it was given (none, when the desktop only activates the application) to the running
// instance over the socket and ends; only the lock holder ever cleans up. A launch that finds no
// such folder, or a listener of another user at the socket, or another folder of its own in another
// run's hands, hands nothing over and ends. Paths go to the system as the bytes they are, whatever
// their encoding.
//
// A run that ends stops taking launches first, and says so in its lock file; its folders stay its
// own until its process has gone (the application keeps its locks until then, after the pages'
// storage is written). A launch meanwhile waits for that and runs, or, when that run does not end
// within the ending time, says so and ends.
//
// A launch writes its URLs one per line and ends with an empty line, so that a connection that only
// looks whether an instance runs, or one cut short, is no launch. The running instance reads at
// most a bounded amount from each launch, closes a connection that has not sent a complete launch
// within the time limit, and answers a complete one with one byte. The launch, once it read that
// answer, confirms with the same byte; only then does the running instance act on the launch, like
// on any other URLs from outside. A launch that gave up waiting for the answer has closed its
// connection unconfirmed, so it is never acted on, and a launch is never acted on twice. GUI thread
// only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Far more than any list of URLs a launch is given; a launch that would send this much or more
    // is not sent, and the running instance drops one that does.
    static constexpr qint64 maxLaunchBytes = 1 << 20;
    // A connection that has not sent its complete launch this long after it was accepted, or its
    // confirmation this long after it was answered, is closed: a launch writes a few lines at once,
    // and confirms as soon as it reads the answer.
    static constexpr std::chrono::milliseconds launchTimeLimit{5000};
    // How long a launch that did not get the lock keeps trying to reach the holder, whose socket
    // comes up just after it took the lock.
    static constexpr std::chrono::milliseconds handOverTime{5000};
    // How long a launch that sent its URLs waits for the running instance to say it took them.
    static constexpr std::chrono::milliseconds answerTime{10000};
    // How long a launch waits for a run that is ending to go: well over the 10 s that the end of
    // the program waits at most for the pages' storage to be written.
    static constexpr std::chrono::milliseconds endingTime{30000};

    // What a launch that cannot reach the lock holder prints before it ends with status 1.
    static constexpr const char* unreachableMessage =
        "orvane is already running but does not answer at its instance socket; nothing was done";
    // What a launch that cannot take or test the lock prints before it ends with status 1.
    static constexpr const char* noLockMessage =
        "orvane cannot use its instance lock in the caches folder; nothing was done";
    // What a launch that has no folder of the user's own for the lock and the socket prints
    // before it ends with status 1: the folder that stood in the way, why, and what to do.
    static std::string noFolderMessage(const platform::FolderRefusal& refusal);
    // What a launch that finds another user's program at the socket prints before it ends with
    // status 1.
    static constexpr const char* foreignMessage =
        "orvane found another user's program at its instance socket; nothing was done";
    // What a launch whose URLs are too much for one launch prints before it ends with status 1.
    static constexpr const char* tooLargeMessage =
        "orvane is already running and cannot be handed URLs of 1 MiB or more; nothing was done";
    // What a launch whose URLs the running instance did not say it took prints before it ends
    // with status 1.
    static constexpr const char* notTakenMessage =
        "orvane is already running but did not confirm that it took this launch";
    // What a launch prints before it ends with status 1 when the run that holds the lock is ending
    // and has not gone within the ending time.
    static constexpr const char* endingMessage =
        "orvane is still ending its last run, which holds its folders; nothing was done";
    // What a launch prints before it ends with status 1 when another run, with another caches
    // folder, holds its settings folder, its pages' storage folder or its response cache's folder:
    // that folder.
    static std::string inUseMessage(const std::filesystem::path& folder);

    enum class Start {
        // This launch holds the lock and listens: it is the running instance.
        running,
        // The holder took this launch's URLs; this launch ends.
        handedOver,
        // Another launch holds the lock but could not be reached within the hand-over time.
        unreachable,
        // The lock file cannot be opened or locked.
        noLock,
        // No folder of the user's own can be had for the lock and the socket (empty path).
        noFolder,
        // The program listening at the socket runs as another user; it was sent nothing.
        foreign,
        // Another launch holds the lock, and the URLs are too much to hand over; nothing was sent.
        tooLarge,
        // The holder was sent the URLs but closed the connection, or let the answer time pass,
        // without saying it took them.
        notTaken,
        // This launch had the caches folder's lock, but another run holds the lock of one of its
        // other folders; nothing was sent.
        inUse,
        // The holder is ending, and still held the lock at the end of the ending time; nothing was
        // sent.
        ending,
    };

    enum class Lock { held, heldElsewhere, unavailable, otherFolderHeldElsewhere };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The socket in the folder "orvane" of the user's caches folder, made owner-only when missing
    // (and closed to others when they could only look in). Empty when that folder is not the
    // user's own, closed to everyone else and reached without a link, as `refusal` says. The
    // file's bytes, then as text (where a byte that is no UTF-8 is lost).
    static std::filesystem::path socketFile(platform::FolderRefusal* refusal = nullptr);
    static QString socketPath();
    // The lock file beside the socket.
    static QString lockPath(const QString& socketPath);
    // The lock files of the other folders the application writes beside the settings': in the
    // application's folder of the data folder, made as the socket's folder is, and in the
    // response cache's folder ("Orvane.Cache" in the documents folder). A folder that cannot be
    // had so is left out: nothing is written there.
    static std::vector<std::filesystem::path> otherLockFiles();

    // The application's: the socket in the caches folder, the settings lock
    // (platform::lockSettings, where the settings file is written) and the locks of the other
    // folders. Where the settings lock cannot be taken (a folder or a link at its name), the
    // launch runs, and its settings are kept for the run only. Where the caches folder cannot
    // serve, no other folder is looked at or made.
    SingleInstance();
    // At that socket, with the locks of those other folders too.
    explicit SingleInstance(std::filesystem::path socket,
                            std::vector<std::filesystem::path> otherLocks = {},
                            QObject* parent = nullptr);
    explicit SingleInstance(const QString& path, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether the URLs fit into one launch the running instance takes (under maxLaunchBytes).
    static bool fitsOneLaunch(const QStringList& urls);

    // Takes the lock and listens, or hands the URLs to the holder, retrying while its socket comes
    // up (and taking the lock should the holder end meanwhile). A hand-over counts once the holder
    // said it took the URLs. While the holder is ending (also when it ended as it was sent the
    // URLs, unanswered), waits for it to go and takes the lock, for the ending time at most.
    Start start(const QStringList& urls, std::chrono::milliseconds handOver = handOverTime,
                std::chrono::milliseconds answer = answerTime,
                std::chrono::milliseconds ending = endingTime);
    // Tries the lock, then the other folders' locks, without waiting; once all are held they stay
    // held until this object is destroyed (or the process ends, see keepLocksUntilExit). When one
    // of the others is held elsewhere none is kept, and folderInUse() names its folder.
    Lock lock();
    const std::filesystem::path& folderInUse() const { return m_folderInUse; }
    // Why there is no socket file, for the application's own instance.
    const std::optional<platform::FolderRefusal>& folderRefusal() const { return m_refusal; }
    // Sends the URLs to the running instance once, without waiting for its answer, and confirms
    // them at once: for a caller that cannot wait, on the running instance's own thread. True when
    // they were written to one of this user's. A listener of another user is sent nothing, nor is
    // a launch that does not fit.
    bool forwardToRunning(const QStringList& urls) const;
    // Whether an instance of this user's listens at the socket; it is told nothing.
    bool isRunning() const;
    // Becomes the running instance: takes the lock when not yet held, and listens, replacing a
    // socket file an ended instance left behind. False when the lock is someone else's or the
    // socket cannot be made; the latter is logged with the reason.
    bool listen();
    // Stops taking launches, for a process that is about to end: says in the lock file that this
    // run is ending, so that launches wait for it to go, then stops listening and removes the
    // socket file. The locks stay held.
    void stopListening();
    // The locks are not released when this object is destroyed, but go with the process as it
    // ends, after what it writes on its way out. They are open only in this process: the programs
    // it starts do not inherit them.
    void keepLocksUntilExit();

    // The time source for the launch time limit; the steady clock unless a test sets its own.
    void setClock(Clock clock);
    // Closes every connection that has been open for the launch time limit without sending a
    // complete launch. A timer runs it while connections are open.
    void closeIdleConnections();
    // Connections accepted and not yet taken or closed.
    int openConnections() const;

signals:
    // Another launch handed over its URLs, in its order; empty when it was given none.
    void launched(const QStringList& urls);

private:
    struct Pending;
    enum class Reach { taken, notReached, foreign, notTaken };

    void accept();
    void read(QLocalSocket* socket);
    void disconnected(QLocalSocket* socket);
    void deliver(QLocalSocket* socket);
    void forget(QLocalSocket* socket);
    void acknowledge(QLocalSocket* socket);
    Reach sendUrls(const QStringList& urls, std::optional<std::chrono::milliseconds> answer) const;
    Reach connectAndSend(const QByteArray& message,
                         std::optional<std::chrono::milliseconds> answer) const;
    void releaseLocks();
    bool holderIsEnding() const;

    // The socket file's bytes, and as text for what is logged.
    QByteArray m_file;
    QString m_path;
    // What the socket is bound and reached at: the path, or, when the path is too long for a
    // socket address, the same file through an open descriptor of its folder.
    QString m_address;
    int m_folder = -1;
    int m_lock = -1;
    std::vector<std::filesystem::path> m_otherLockFiles;
    std::vector<int> m_otherLocks;
    bool m_takesSettingsLock = false;
    bool m_keepsLocksUntilExit = false;
    std::filesystem::path m_folderInUse;
    std::optional<platform::FolderRefusal> m_refusal;
    QLocalServer* m_server = nullptr;
    Clock m_clock;
    QHash<QLocalSocket*, std::shared_ptr<Pending>> m_pending;
    QTimer m_sweep;
};

}  // namespace orvane
