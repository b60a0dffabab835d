#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace orvane {

// One running application per user: a later launch hands the URLs it was given to the running
// instance and ends. The two talk over a local socket in a folder only the user can enter; the
// running instance reads at most a bounded amount from each launch and treats what it gets like
// any other URLs from outside. GUI thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket in the user's private runtime folder (made owner-only when missing).
    static QString socketPath();

    explicit SingleInstance(QString path = socketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends the URLs to the running instance; true when one took them (this launch then ends).
    bool forwardToRunning(const QStringList& urls) const;
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

signals:
    // URLs another launch handed over, in its order.
    void urlsReceived(const QStringList& urls);

private:
    void accept();

    QString m_path;
    QLocalServer* m_server = nullptr;
};

}  // namespace orvane
