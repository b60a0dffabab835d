#include "ui/FocusableTextField.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>

#include "ui/MetroTextFieldStyle.h"

namespace orvane {

FocusableTextField::FocusableTextField(QWidget* parent) : QLineEdit(parent) {
    MetroTextFieldStyle::removePanel(*this);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_stringValue = text;
        emit stringValueChanged(text);
        emit changed(text);
    });
}

void FocusableTextField::setStringValue(const QString& value) {
    // The field always shows the bound text: what the user types is written over what they see.
    if (text() != value) {
        setText(value);
    }
    if (value == m_stringValue) {
        return;
    }
    m_stringValue = value;
    emit stringValueChanged(value);
}

void FocusableTextField::setAutoFocus(bool autoFocus) {
    m_autoFocus = autoFocus;
    applyFocusState();
}

void FocusableTextField::setShouldFocus(bool shouldFocus) {
    m_shouldFocus = shouldFocus;
    applyFocusState();
}

void FocusableTextField::setDidFocus(bool didFocus) {
    if (m_didFocus != didFocus) {
        m_didFocus = didFocus;
        emit didFocusChanged(didFocus);
    }
}

void FocusableTextField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    m_shown = true;
    applyFocusState();
}

void FocusableTextField::applyFocusState() {
    if (!m_shown) {
        return;
    }
    // Both steps read the state as it is now, before either deferred task has run.
    const bool release = !m_shouldFocus && m_didFocus;
    const bool focus = m_autoFocus && !m_didFocus;
    if (release) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWidget* focused = window()->focusWidget()) {
                    focused->clearFocus();
                }
                setDidFocus(false);
            },
            Qt::QueuedConnection);
    }
    if (focus) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Asked of this field's own window: a tool window keeps its own focus widget.
                setFocus(Qt::OtherFocusReason);
                if (m_autoFocus && !m_didFocus) {
                    setDidFocus(true);
                }
            },
            Qt::QueuedConnection);
    }
}

void FocusableTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit committed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace orvane
