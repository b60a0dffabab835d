#include "app/SingleInstance.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/StandardPaths.h"

namespace orvane {

namespace {

constexpr int kConnectMs = 1000;
constexpr qint64 kMaxBytes = SingleInstance::maxLaunchBytes;

}  // namespace

QString SingleInstance::socketPath() {
    // Qt makes sure the runtime folder is the user's own and closed to others.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QString::fromStdString(platform::temporaryDirectory().string());
    }
    const QString folder = base + "/orvane";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + "/instance";
}

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunning(const QStringList& urls) const {
    QByteArray message;
    for (const QString& url : urls) {
        message += url.toUtf8() + '\n';
    }
    return connectAndSend(message + '\n');
}

bool SingleInstance::isRunning() const {
    return connectAndSend({});
}

bool SingleInstance::connectAndSend(const QByteArray& message) const {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    socket.write(message);
    socket.flush();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kConnectMs);
    }
    return true;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Another launch may have become the running instance just now; otherwise the socket is
        // left over from one that ended without removing it.
        if (isRunning()) {
            return false;
        }
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) {
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        const auto take = [socket, buffer] {
            buffer->append(socket->read(kMaxBytes - buffer->size()));
        };
        const auto finish = [this, socket, buffer, take] {
            take();
            // Only a complete launch ends with an empty line; one cut at the limit is dropped.
            const bool complete = buffer->size() < kMaxBytes &&
                                  (*buffer == "\n" || buffer->endsWith("\n\n"));
            QStringList urls;
            for (const QByteArray& line : buffer->split('\n')) {
                if (!line.isEmpty()) {
                    urls.append(QString::fromUtf8(line));
                }
            }
            buffer->clear();
            socket->deleteLater();
            if (complete) {
                emit launched(urls);
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, take] {
            take();
            if (buffer->size() >= kMaxBytes) {
                socket->abort();
            }
        });
        if (socket->state() == QLocalSocket::UnconnectedState) {
            finish();
        } else {
            connect(socket, &QLocalSocket::disconnected, this, finish);
        }
    }
}

}  // namespace orvane
