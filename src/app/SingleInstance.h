#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace orvane {

// One running application per user: a later launch hands the URLs it was given (none, when the
// desktop only activates the application) to the running instance and ends. The two talk over a
// local socket in a folder only the user can enter; a launch writes its URLs one per line and ends
// with an empty line, so that a connection that only looks whether an instance runs, or one cut
// short, is no launch. The running instance reads at most a bounded amount from each launch and
// treats what it gets like any other URLs from outside. GUI thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Far more than any list of URLs a launch is given; a launch that sends this much or more is
    // dropped.
    static constexpr qint64 maxLaunchBytes = 1 << 20;

    // The socket in the user's private runtime folder (made owner-only when missing).
    static QString socketPath();

    explicit SingleInstance(QString path = socketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends the URLs to the running instance; true when one took them (this launch then ends).
    bool forwardToRunning(const QStringList& urls) const;
    // Whether an instance listens at the socket; it is told nothing.
    bool isRunning() const;
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

signals:
    // Another launch handed over its URLs, in its order; empty when it was given none.
    void launched(const QStringList& urls);

private:
    void accept();
    bool connectAndSend(const QByteArray& message) const;

    QString m_path;
    QLocalServer* m_server = nullptr;
};

}  // namespace orvane
