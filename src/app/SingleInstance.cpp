#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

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

bool isComplete(const QByteArray& message) {
    return message == "\n" || message.endsWith("\n\n");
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
    std::chrono::steady_clock::time_point since;
};

QString SingleInstance::socketPath() {
    // Beside the files the lock guards, whatever runtime folder (if any) this launch was given.
    // Never through a link, never someone else's nor open to others' changes: whoever could
    // change the folder could hold the lock and listen in this user's place.
    const auto folder = platform::privateFolder(platform::cachesDirectory(), "orvane",
                                                platform::LooseFolder::tightenUnchangeable);
    if (folder.empty()) {
        return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(folder.string())) + "/instance";
}

QString SingleInstance::lockPath(const QString& socketPath) {
    return socketPath + ".lock";
}

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent),
      m_path(std::move(path)),
      m_address(m_path),
      m_clock(&std::chrono::steady_clock::now) {
    const QByteArray encoded = QFile::encodeName(m_path);
    const int slash = encoded.lastIndexOf('/');
    if (!fitsSocketAddress(encoded) && slash >= 0) {
        // A deep caches folder: the socket is bound and reached through this process's open
        // descriptor of its folder, which names the same file in a short address.
        m_folder = ::open(slash == 0 ? "/" : encoded.left(slash).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder >= 0) {
            m_address = QStringLiteral("/proc/self/fd/%1/").arg(m_folder) +
                        QFile::decodeName(encoded.mid(slash + 1));
        }
    }
    m_sweep.setInterval(kSweepInterval);
    connect(&m_sweep, &QTimer::timeout, this, &SingleInstance::closeIdleConnections);
}

SingleInstance::~SingleInstance() {
    // The server and its sockets go before the lock, so that no later holder meets them.
    for (QLocalSocket* socket : m_pending.keys()) {
        disconnect(socket, nullptr, this, nullptr);
    }
    m_pending.clear();
    delete m_server;
    if (m_lock >= 0) {
        ::close(m_lock);
    }
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

SingleInstance::Lock SingleInstance::lock() {
    if (m_lock >= 0) {
        return Lock::held;
    }
    if (m_path.isEmpty()) {
        return Lock::unavailable;
    }
    const QByteArray path = QFile::encodeName(lockPath(m_path));
    // Not inherited by the programs this one starts, which could otherwise keep the lock alive.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Lock::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Lock::heldElsewhere : Lock::unavailable;
    }
    m_lock = fd;
    return Lock::held;
}

bool SingleInstance::fitsOneLaunch(const QStringList& urls) {
    return launchMessage(urls).size() < kMaxBytes;
}

SingleInstance::Start SingleInstance::start(const QStringList& urls,
                                            std::chrono::milliseconds handOver,
                                            std::chrono::milliseconds answer) {
    if (m_path.isEmpty()) {
        return Start::noFolder;
    }
    const auto deadline = std::chrono::steady_clock::now() + handOver;
    while (true) {
        switch (lock()) {
            case Lock::held:
                // Without its socket the holder still runs (it logged why); later launches say
                // they cannot reach it.
                listen();
                return Start::running;
            case Lock::unavailable:
                return Start::noLock;
            case Lock::heldElsewhere:
                break;
        }
        if (!fitsOneLaunch(urls)) {
            return Start::tooLarge;
        }
        switch (sendUrls(urls, answer)) {
            case Reach::taken:
                return Start::handedOver;
            case Reach::foreign:
                return Start::foreign;
            case Reach::notTaken:
                // Sent: trying again could hand the same URLs over twice.
                return Start::notTaken;
            case Reach::notReached:
                break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Start::unreachable;
        }
        // The holder has just started and is not listening yet, or it does not answer.
        std::this_thread::sleep_for(kRetryPause);
    }
}

bool SingleInstance::forwardToRunning(const QStringList& urls) const {
    return fitsOneLaunch(urls) && sendUrls(urls, std::nullopt) == Reach::taken;
}

SingleInstance::Reach SingleInstance::sendUrls(
    const QStringList& urls, std::optional<std::chrono::milliseconds> answer) const {
    return connectAndSend(launchMessage(urls), answer);
}

bool SingleInstance::isRunning() const {
    return connectAndSend({}, std::nullopt) == Reach::taken;
}

SingleInstance::Reach SingleInstance::connectAndSend(
    const QByteArray& message, std::optional<std::chrono::milliseconds> answer) const {
    if (m_path.isEmpty()) {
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
    const bool taken = socket.bytesToWrite() == 0 && socket.read(1) == QByteArray(1, kTaken);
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
    pending->buffer.append(socket->read(kMaxBytes - pending->buffer.size()));
    if (pending->buffer.size() >= kMaxBytes) {
        forget(socket);
    } else if (isComplete(pending->buffer)) {
        deliver(socket);
    }
}

void SingleInstance::disconnected(QLocalSocket* socket) {
    read(socket);
    // Still here: cut short before its empty line, so no launch.
    forget(socket);
}

void SingleInstance::deliver(QLocalSocket* socket) {
    const auto pending = m_pending.value(socket);
    QStringList urls;
    for (const QByteArray& line : pending->buffer.split('\n')) {
        if (!line.isEmpty()) {
            urls.append(QString::fromUtf8(line));
        }
    }
    acknowledge(socket);
    forget(socket);
    emit launched(urls);
}

void SingleInstance::acknowledge(QLocalSocket* socket) {
    // Delivered once: a launch that has already gone must not make the answer's failure read
    // the connection again.
    disconnect(socket, nullptr, this, nullptr);
    // One byte into an empty connection: written at once, and read by the launch after the close.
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
        forget(socket);
    }
}

}  // namespace orvane
