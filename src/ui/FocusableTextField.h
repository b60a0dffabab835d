#pragma once

#include <QLineEdit>
#include <QString>

namespace orvane {

// A one-line text field that takes the keyboard focus by itself when shown and gives it up when
// its owner asks, reports every change the user makes and reacts to Return. Focus is asked of the
// field's own window, so it works in tool windows as well as in the main window.
//
// Owners pass the same state to autoFocus and shouldFocus: the field takes the focus while the
// state is true and releases it when the state turns false. Focus changes are deferred to a
// later turn of the event loop. Main thread only.
class FocusableTextField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString stringValue READ stringValue WRITE setStringValue NOTIFY stringValueChanged)
    Q_PROPERTY(bool autoFocus READ autoFocus WRITE setAutoFocus)
    Q_PROPERTY(bool shouldFocus READ shouldFocus WRITE setShouldFocus)
    Q_PROPERTY(bool didFocus READ didFocus NOTIFY didFocusChanged)

public:
    explicit FocusableTextField(QWidget* parent = nullptr);

    // The bound text, which the field always shows: setting it from outside changes what the
    // field shows, and releasing the focus leaves it in place.
    QString stringValue() const { return m_stringValue; }
    void setStringValue(const QString& value);

    bool autoFocus() const { return m_autoFocus; }
    void setAutoFocus(bool autoFocus);
    bool shouldFocus() const { return m_shouldFocus; }
    void setShouldFocus(bool shouldFocus);
    bool didFocus() const { return m_didFocus; }

signals:
    // The user changed the text: first the bound text is written (stringValueChanged), then
    // changed() reports the same text.
    void stringValueChanged(const QString& value);
    void changed(const QString& text);
    // Return was pressed; the field does nothing else with it.
    void committed();
    void didFocusChanged(bool didFocus);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the field does each time its owner's state is applied.
    void applyFocusState();
    void setDidFocus(bool didFocus);

    QString m_stringValue;
    bool m_autoFocus = false;
    bool m_shouldFocus = false;
    bool m_didFocus = false;
    bool m_shown = false;
};

}  // namespace orvane
