#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalBlocker>

#include "client/ClientSession.h"
#include "platform/Log.h"
#include "platform/StandardPaths.h"

namespace orvane {

namespace {

constexpr int kConnectMs = 1000;
constexpr qint64 kMaxBytes = SingleInstance::maxLaunchBytes;
constexpr std::chrono::milliseconds kRetryPause{100};
constexpr std::chrono::milliseconds kSweepInterval{500};
// The running instance's answer to a launch it took: ASCII's acknowledge.
constexpr char kTaken = '\x06';
// What the lock file holds once its holder is ending; empty before.
constexpr std::string_view kEnding = "ending\n";

QByteArray launchMessage(const QStringList& urls) {
    QByteArray message;
    for (const QString& url : urls) {
        message += url.toUtf8() + '\n';
    }
    return message + '\n';
}

// Whether the path fits a socket address, with its terminating zero.
bool fitsSocketAddress(const QByteArray& path) {
    return std::size_t(path.size()) < sizeof(sockaddr_un::sun_path);
}

// Where the launch at the start of what a connection sent ends, its empty line included; none while
// it is incomplete.
std::optional<qsizetype> launchEnd(const QByteArray& received) {
    if (received.startsWith('\n')) {
        return 1;
    }
    const qsizetype blank = received.indexOf("\n\n");
    if (blank < 0) {
        return std::nullopt;
    }
    return blank + 2;
}

// Whether the bytes name a file the same way once taken as text and back: Qt's file names are
// text, and a byte that is no UTF-8 would come back as another.
bool survivesText(const QByteArray& path) {
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

SingleInstance::Lock lockFile(const std::filesystem::path& path, int& fd,
                              const std::vector<int>& held = {}) {
    switch (platform::lockFile(path, fd, held)) {
        case platform::LockState::held:
            return SingleInstance::Lock::held;
        case platform::LockState::heldElsewhere:
            return SingleInstance::Lock::heldElsewhere;
        case platform::LockState::unavailable:
            break;
    }
    return SingleInstance::Lock::unavailable;
}

// Whether the open lock file is one the program may write into: a plain file of this user's by no
// other name, so that nothing else changes with it.
bool writableLock(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
           info.st_uid == ::geteuid();
}

// Whether the program at the other end of the connection runs as this user: the kernel's word for
// who made the listening socket, not anything the socket file's owner or mode suggests.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           size == sizeof(peer) && peer.uid == ::geteuid();
}

}  // namespace

struct SingleInstance::Pending {
    QByteArray buffer;
    // Since it was accepted, then since it was answered.
    std::chrono::steady_clock::time_point since;
    // The launch it sent, once it was answered: acted on when the launch confirms.
    std::optional<QStringList> answered;
};

std::string SingleInstance::noFolderMessage(const platform::FolderRefusal& refusal) {
    return "orvane: cannot use " + refusal.folder.string() +
           " for its instance lock and socket: " + refusal.reason + "; nothing was done";
}

std::string SingleInstance::inUseMessage(const std::filesystem::path& folder) {
    return "orvane: is already running with another caches folder but with " + folder.string() +
           ", which this launch would use too; nothing was done";
}

std::filesystem::path SingleInstance::socketFile(platform::FolderRefusal* refusal) {
    // Beside the files the lock guards, whatever runtime folder (if any) this launch was given.
    // Never through a link, never someone else's nor open to others' changes: whoever could
    // change the folder could hold the lock and listen in this user's place.
    const auto folder = platform::privateFolder(platform::cachesDirectory(), "orvane", refusal);
    if (folder.empty()) {
        return {};
    }
    return folder / "instance";
}

QString SingleInstance::socketPath() {
    return QFile::decodeName(QByteArray::fromStdString(socketFile().string()));
}

std::vector<std::filesystem::path> SingleInstance::otherLockFiles() {
    // The application's folder of the data folder, which holds the pages' storage, made as the
    // socket's folder is, for the same reason. The response cache's folder lies outside the
    // caches folder too.
    std::vector<std::filesystem::path> files;
    QString application = QCoreApplication::applicationName();
    if (!QCoreApplication::organizationName().isEmpty()) {
        application = QCoreApplication::organizationName() + "/" + application;
    }
    if (const auto data = platform::privateFolder(platform::dataDirectory(),
                                                  QFile::encodeName(application).toStdString());
        !data.empty()) {
        files.push_back(data / "instance.lock");
    }
    // The service's answers are kept in the documents folder, made as the cache makes it.
    if (const auto cache = Client::Session::cacheFolder(); platform::ensurePrivateFolder(cache)) {
        files.push_back(cache / "instance.lock");
    }
    return files;
}

QString SingleInstance::lockPath(const QString& socketPath) {
    return socketPath + ".lock";
}

SingleInstance::SingleInstance() : SingleInstance(socketFile(), {}) {
    m_takesSettingsLock = true;
    if (m_file.isEmpty()) {
        // Looked at again for the words: this launch ends either way.
        platform::FolderRefusal refusal{platform::cachesDirectory() / "orvane",
                                        "it changed while it was looked at; try again"};
        socketFile(&refusal);
        m_refusal = refusal;
        return;
    }
    // Only once the caches folder may serve: a launch refused for it makes nothing elsewhere.
    m_otherLockFiles = otherLockFiles();
}

SingleInstance::SingleInstance(const QString& path, QObject* parent)
    : SingleInstance(std::filesystem::path(QFile::encodeName(path).toStdString()), {}, parent) {}

SingleInstance::SingleInstance(std::filesystem::path socket,
                               std::vector<std::filesystem::path> otherLocks, QObject* parent)
    : QObject(parent),
      m_file(QByteArray::fromStdString(socket.string())),
      m_path(QFile::decodeName(m_file)),
      m_address(m_path),
      m_otherLockFiles(std::move(otherLocks)),
      m_clock(&std::chrono::steady_clock::now) {
    const int slash = int(m_file.lastIndexOf('/'));
    if ((!fitsSocketAddress(m_file) || !survivesText(m_file)) && slash >= 0) {
        // A deep caches folder, or one whose name is no UTF-8 (the socket's address goes through
        // Qt as text): the socket is bound and reached through this process's open descriptor of
        // its folder, which names the same file in a short address of plain characters.
        m_folder = ::open(slash == 0 ? "/" : m_file.left(slash).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder >= 0 && survivesText(m_file.mid(slash + 1))) {
            m_address = QStringLiteral("/proc/self/fd/%1/").arg(m_folder) +
                        QFile::decodeName(m_file.mid(slash + 1));
        }
    }
    m_sweep.setInterval(kSweepInterval);
    connect(&m_sweep, &QTimer::timeout, this, &SingleInstance::closeIdleConnections);
}

SingleInstance::~SingleInstance() {
    // The server and its sockets go before the lock, so that no later holder meets them.
    stopListening();
    if (!m_keepsLocksUntilExit) {
        releaseLocks();
    }
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

void SingleInstance::keepLocksUntilExit() {
    m_keepsLocksUntilExit = true;
}

void SingleInstance::stopListening() {
    // Written before the socket goes, so that a launch that then finds no socket, or has its
    // connection closed unanswered, reads it.
    if (m_lock >= 0 && writableLock(m_lock)) {
        [[maybe_unused]] const auto written = ::pwrite(m_lock, kEnding.data(), kEnding.size(), 0);
    }
    for (QLocalSocket* socket : m_pending.keys()) {
        disconnect(socket, nullptr, this, nullptr);
    }
    m_pending.clear();
    // Its socket file goes with it.
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::releaseLocks() {
    for (const int fd : m_otherLocks) {
        ::close(fd);
    }
    m_otherLocks.clear();
    if (m_takesSettingsLock) {
        platform::releaseSettingsLock();
    }
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
}

SingleInstance::Lock SingleInstance::lock() {
    if (m_lock >= 0) {
        return Lock::held;
    }
    if (m_file.isEmpty()) {
        return Lock::unavailable;
    }
    int fd = -1;
    if (const Lock result = lockFile(QByteArray(m_file + ".lock").toStdString(), fd);
        result != Lock::held) {
        return result;
    }
    m_lock = fd;
    m_folderInUse.clear();
    // What an ended holder said is no word of this one's.
    if (writableLock(m_lock)) {
        [[maybe_unused]] const auto emptied = ::ftruncate(m_lock, 0);
    }
    // Taken after the caches folder's, so that of two launches sharing that folder the later one
    // always hands over to the other, which holds this one. The settings lock comes first: where
    // it cannot be taken the settings are not written (the store says why), and the launch runs.
    if (m_takesSettingsLock &&
        platform::lockSettings({m_lock}) == platform::LockState::heldElsewhere) {
        m_folderInUse = platform::settingsLockFile().parent_path();
        releaseLocks();
        return Lock::otherFolderHeldElsewhere;
    }
    for (const auto& file : m_otherLockFiles) {
        std::vector<int> held = m_otherLocks;
        held.push_back(m_lock);
        if (m_takesSettingsLock) {
            held.push_back(platform::settingsLockDescriptor());
        }
        switch (lockFile(file.c_str(), fd, held)) {
            case Lock::held:
                m_otherLocks.push_back(fd);
                break;
            case Lock::heldElsewhere:
                m_folderInUse = file.parent_path();
                releaseLocks();
                return Lock::otherFolderHeldElsewhere;
            default:
                // Nothing of this program can be written there either.
                break;
        }
    }
    return Lock::held;
}

bool SingleInstance::fitsOneLaunch(const QStringList& urls) {
    return launchMessage(urls).size() < kMaxBytes;
}

SingleInstance::Start SingleInstance::start(const QStringList& urls,
                                            std::chrono::milliseconds handOver,
                                            std::chrono::milliseconds answer,
                                            std::chrono::milliseconds ending) {
    if (m_file.isEmpty()) {
        return Start::noFolder;
    }
    const auto begun = std::chrono::steady_clock::now();
    auto handOverDeadline = begun + handOver;
    while (true) {
        switch (lock()) {
            case Lock::held:
                // Without its socket the holder still runs (it logged why); later launches say
                // they cannot reach it.
                listen();
                return Start::running;
            case Lock::unavailable:
                return Start::noLock;
            case Lock::otherFolderHeldElsewhere:
                return Start::inUse;
            case Lock::heldElsewhere:
                break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (holderIsEnding()) {
            // It takes no launch and holds the folders until its process has gone; the next
            // holder, should another launch come first, gets its hand-over time anew.
            if (now - begun >= ending) {
                return Start::ending;
            }
            handOverDeadline = now + handOver;
        } else {
            if (!fitsOneLaunch(urls)) {
                return Start::tooLarge;
            }
            switch (sendUrls(urls, answer)) {
                case Reach::taken:
                    return Start::handedOver;
                case Reach::foreign:
                    return Start::foreign;
                case Reach::notTaken:
                    // Not confirmed, so never acted on: when the holder closed it as it ended,
                    // this launch waits for it; otherwise the user says whether to try again.
                    if (holderIsEnding()) {
                        continue;
                    }
                    return Start::notTaken;
                case Reach::notReached:
                    break;
            }
            if (std::chrono::steady_clock::now() >= handOverDeadline) {
                return Start::unreachable;
            }
        }
        // The holder has just started and is not listening yet, does not answer, or is ending.
        std::this_thread::sleep_for(kRetryPause);
    }
}

bool SingleInstance::holderIsEnding() const {
    const int fd = ::open(QByteArray(m_file + ".lock").constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    char word[kEnding.size() + 1];
    const auto read = ::pread(fd, word, sizeof(word), 0);
    ::close(fd);
    return read == ssize_t(kEnding.size()) && std::string_view(word, kEnding.size()) == kEnding;
}

bool SingleInstance::forwardToRunning(const QStringList& urls) const {
    return fitsOneLaunch(urls) && sendUrls(urls, std::nullopt) == Reach::taken;
}

SingleInstance::Reach SingleInstance::sendUrls(
    const QStringList& urls, std::optional<std::chrono::milliseconds> answer) const {
    // Without waiting for the answer, confirmed with the launch itself.
    return connectAndSend(answer ? launchMessage(urls) : launchMessage(urls) + kTaken, answer);
}

bool SingleInstance::isRunning() const {
    return connectAndSend({}, std::nullopt) == Reach::taken;
}

SingleInstance::Reach SingleInstance::connectAndSend(
    const QByteArray& message, std::optional<std::chrono::milliseconds> answer) const {
    if (m_file.isEmpty()) {
        return Reach::notReached;
    }
    QLocalSocket socket;
    socket.connectToServer(m_address);
    if (!socket.waitForConnected(kConnectMs)) {
        return Reach::notReached;
    }
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return Reach::foreign;
    }
    socket.write(message);
    if (!answer) {
        socket.flush();
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) {
            socket.waitForDisconnected(kConnectMs);
        }
        return Reach::taken;
    }
    // Taken once the holder says so; a holder that drops the launch closes without a word.
    const auto deadline = std::chrono::steady_clock::now() + *answer;
    const auto remaining = [&] {
        return int(std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(
                   deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remaining())) {
    }
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(remaining())) {
    }
    bool taken = socket.bytesToWrite() == 0 && socket.read(1) == QByteArray(1, kTaken);
    if (taken) {
        // Only now, told it was taken, does the launch let the holder act on it; a confirmation
        // that does not get out (the holder gave up on it) leaves the launch not taken.
        // Straight to the kernel, which refuses it when the holder has closed the connection.
        taken = ::send(int(socket.socketDescriptor()), &kTaken, 1, MSG_NOSIGNAL) == 1;
    }
    socket.abort();
    return taken ? Reach::taken : Reach::notTaken;
}

bool SingleInstance::listen() {
    if (lock() != Lock::held) {
        return false;
    }
    if (m_server != nullptr) {
        return m_server->isListening();
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock holder is the only instance: a socket file already there was left by one that
    // ended without removing it.
    QLocalServer::removeServer(m_address);
    if (!m_server->listen(m_address)) {
        ORVANE_LOG_ERROR("fail to listen at the instance socket: " + m_path.toStdString() + " (" +
                         m_server->errorString().toStdString() + ")");
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::setClock(Clock clock) {
    m_clock = std::move(clock);
}

int SingleInstance::openConnections() const {
    return int(m_pending.size());
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto pending = std::make_shared<Pending>();
        pending->since = m_clock();
        m_pending.insert(socket, pending);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { disconnected(socket); });
        if (!m_sweep.isActive()) {
            m_sweep.start();
        }
        read(socket);
        if (m_pending.contains(socket) && socket->state() == QLocalSocket::UnconnectedState) {
            disconnected(socket);
        }
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    const auto pending = m_pending.value(socket);
    if (!pending) {
        return;
    }
    if (pending->answered) {
        // Answered: the one byte that confirms, or nothing.
        const QByteArray confirmation = socket->read(1);
        if (confirmation == QByteArray(1, kTaken)) {
            deliver(socket);
        } else if (!confirmation.isEmpty()) {
            forget(socket);
        }
        return;
    }
    pending->buffer.append(socket->read(kMaxBytes - pending->buffer.size()));
    const auto end = launchEnd(pending->buffer);
    if (end && *end < kMaxBytes) {
        QStringList urls;
        for (const QByteArray& line : pending->buffer.left(*end).split('\n')) {
            if (!line.isEmpty()) {
                urls.append(QString::fromUtf8(line));
            }
        }
        // What came with the launch may already be its confirmation.
        const QByteArray rest = pending->buffer.mid(*end);
        pending->buffer.clear();
        pending->answered = urls;
        pending->since = m_clock();
        acknowledge(socket);
        if (rest.startsWith(kTaken)) {
            deliver(socket);
        } else if (!rest.isEmpty()) {
            forget(socket);
        } else if (socket->state() == QLocalSocket::UnconnectedState) {
            disconnected(socket);
        } else {
            read(socket);
        }
    } else if (pending->buffer.size() >= kMaxBytes) {
        forget(socket);
    }
}

void SingleInstance::disconnected(QLocalSocket* socket) {
    read(socket);
    // Still here: cut short before its empty line, or gone without confirming, so no launch.
    forget(socket);
}

void SingleInstance::deliver(QLocalSocket* socket) {
    const auto pending = m_pending.value(socket);
    if (!pending) {
        return;
    }
    const QStringList urls = pending->answered.value_or(QStringList());
    forget(socket);
    emit launched(urls);
}

void SingleInstance::acknowledge(QLocalSocket* socket) {
    // One byte into an empty connection: written at once. A launch that has already gone makes
    // the write fail; its end is looked at after, not from inside the write.
    const QSignalBlocker quiet(socket);
    socket->write(&kTaken, 1);
    socket->flush();
}

void SingleInstance::forget(QLocalSocket* socket) {
    if (m_pending.remove(socket) == 0) {
        return;
    }
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    if (m_pending.isEmpty()) {
        m_sweep.stop();
    }
}

void SingleInstance::closeIdleConnections() {
    const auto now = m_clock();
    QList<QLocalSocket*> idle;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (now - it.value()->since >= launchTimeLimit) {
            idle.append(it.key());
        }
    }
    for (QLocalSocket* socket : idle) {
        // A confirmation that arrived meanwhile still counts.
        read(socket);
        forget(socket);
    }
}

}  // namespace orvane
