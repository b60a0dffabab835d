#pragma once

#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>
#include <functional>

namespace orvane {

// The one colour dialog of the application and the target of its changes: every colour the user
// picks, also while dragging, goes to whichever swatch was clicked last. Modeless, with no OK or
// Cancel: it works like a panel. Main thread only.
class ColorPanel : public QObject {
    Q_OBJECT

public:
    // Made on first use; lives until the process ends.
    static ColorPanel& shared();

    // A panel over its own dialog (tests make their own).
    explicit ColorPanel(QObject* parent = nullptr);
    ~ColorPanel() override;

    // Replaces the receiver of the panel's colours; nothing receives them before the first call.
    void setSelectionChanged(std::function<void(const QColor&)> receiver);
    bool hasSelectionChanged() const { return static_cast<bool>(m_selectionChanged); }

    QColorDialog& cp() const { return *m_cp; }

    // Brings the panel to the front as the active window (closing it first, as a swatch does).
    void open();

    // The panel's colour changed.
    void colorDidChange(const QColor& color);

private:
    std::function<void(const QColor&)> m_selectionChanged;
    QPointer<QColorDialog> m_cp;
};

}  // namespace orvane
