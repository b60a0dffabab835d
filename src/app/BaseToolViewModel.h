#pragma once

#include <functional>
#include <string_view>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "app/ToolKind.h"

namespace orvane {

// The base of the four tool view models: the busy and prompt state that the tool page frame
// shows, the time of the last refresh, and two hooks. Made with its tool's window and kept as
// long as the window (the process). GUI thread only.
class BaseToolViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isShowPrompt READ isShowPrompt WRITE setIsShowPrompt NOTIFY isShowPromptChanged)
    Q_PROPERTY(QString promptMsg READ promptMsg WRITE setPromptMsg NOTIFY promptMsgChanged)
    Q_PROPERTY(QDateTime lastUpdateTime READ lastUpdateTime WRITE setLastUpdateTime NOTIFY
                   lastUpdateTimeChanged)

public:
    explicit BaseToolViewModel(ToolKind kind, QObject* parent = nullptr);

    ToolKind kind() const { return m_kind; }
    bool isBusy() const { return m_isBusy; }
    bool isShowPrompt() const { return m_isShowPrompt; }
    // Already localised.
    const QString& promptMsg() const { return m_promptMsg; }
    const QDateTime& lastUpdateTime() const { return m_lastUpdateTime; }

    void setIsBusy(bool value);
    void setIsShowPrompt(bool value);
    void setPromptMsg(const QString& value);
    void setLastUpdateTime(const QDateTime& value);

    // Sets the busy flag, then the message to the localised text of the key.
    void setBusy(bool busy, std::string_view key);
    // The same with the prompt flag.
    void setPrompt(bool show, std::string_view key);

    // Run each time the tool's window is opened or brought back to the front. Does nothing here.
    virtual void refresh();
    // The same, then `done`: at once, or once the user has answered the readiness alert that the
    // refresh asked. Here: refresh(), then `done`.
    virtual void refreshThen(std::function<void()> done);
    // Run by the tool page's primary button. Does nothing here.
    virtual void check();

signals:
    void isBusyChanged(bool value);
    void isShowPromptChanged(bool value);
    void promptMsgChanged(const QString& value);
    void lastUpdateTimeChanged(const QDateTime& value);

private:
    const ToolKind m_kind;
    bool m_isBusy = false;
    bool m_isShowPrompt = false;
    QString m_promptMsg;
    QDateTime m_lastUpdateTime;
};

}  // namespace orvane
