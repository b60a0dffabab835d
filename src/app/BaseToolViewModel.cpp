/*
 * Holds a tool's busy, prompt and last-refresh state, with one change signal per property, and the
 * two no-op hooks that tool view models override.
 */
#include "app/BaseToolViewModel.h"

#include "platform/Localization.h"

namespace orvane {

BaseToolViewModel::BaseToolViewModel(ToolKind kind, QObject* parent)
    : QObject(parent), m_kind(kind), m_lastUpdateTime(QDateTime::currentDateTime()) {}

// Emits on every call, even when the value is unchanged; the page frame's follow re-reads all
// state either way.
void BaseToolViewModel::setIsBusy(bool value) {
    m_isBusy = value;
    emit isBusyChanged(value);
}

void BaseToolViewModel::setIsShowPrompt(bool value) {
    m_isShowPrompt = value;
    emit isShowPromptChanged(value);
}

void BaseToolViewModel::setPromptMsg(const QString& value) {
    m_promptMsg = value;
    emit promptMsgChanged(value);
}

void BaseToolViewModel::setLastUpdateTime(const QDateTime& value) {
    m_lastUpdateTime = value;
    emit lastUpdateTimeChanged(value);
}

// The flag is set before the message, so a listener on isBusyChanged still sees the previous
// message.
void BaseToolViewModel::setBusy(bool busy, std::string_view key) {
    setIsBusy(busy);
    setPromptMsg(QString::fromStdString(platform::localized(key)));
}

void BaseToolViewModel::setPrompt(bool show, std::string_view key) {
    setIsShowPrompt(show);
    setPromptMsg(QString::fromStdString(platform::localized(key)));
}

void BaseToolViewModel::refresh() {}

// Here `done` runs at once after refresh; an empty function is skipped.
void BaseToolViewModel::refreshThen(std::function<void()> done) {
    refresh();
    if (done) {
        done();
    }
}

void BaseToolViewModel::check() {}

}  // namespace orvane
