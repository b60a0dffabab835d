#pragma once

#include <QObject>

#include "ui/ThemedColor.h"

namespace orvane {

// The appearance the interface draws in. Process-wide; lives until exit. Main thread only.
// Switching applies the matching standard palette to the application, so every widget receives
// a palette change and repaints with the colours of the new appearance.
class ThemeSwitch : public QObject {
    Q_OBJECT

public:
    static ThemeSwitch& instance();

    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);

    // What the desktop showed before we applied a palette of our own: dark when its window
    // colour is dark.
    Appearance systemAppearance() const { return m_systemAppearance; }

signals:
    void appearanceChanged(orvane::Appearance appearance);

private:
    ThemeSwitch();

    Appearance m_appearance = Appearance::light;
    Appearance m_systemAppearance = Appearance::light;
};

}  // namespace orvane
