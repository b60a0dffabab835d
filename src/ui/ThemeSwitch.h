#pragma once

#include <optional>

#include <QObject>
#include <QPointer>

#include "ui/ThemedColor.h"

class QDBusConnection;

namespace orvane {

class DesktopAppearance;

// The appearance the interface draws in. Process-wide; lives until exit. Main thread only.
// Switching applies the matching standard palette to the application, so every widget receives
// a palette change and repaints with the colours of the new appearance.
class ThemeSwitch : public QObject {
    Q_OBJECT

public:
    static ThemeSwitch& instance();

    Appearance appearance() const { return m_appearance; }
    // A fixed appearance: the desktop's later changes no longer move it.
    void setAppearance(Appearance appearance);
    // The desktop's appearance, now and after each of its changes, until setAppearance.
    void followSystem();
    bool isFollowingSystem() const { return m_followingSystem; }

    // What the desktop prefers: the settings portal's preference where one is stated, else dark
    // when the window colour the desktop gave us before we applied a palette of our own is dark.
    Appearance systemAppearance() const;

    // Watches the desktop's light or dark preference on the bus (its settings portal), in place
    // of any bus watched before.
    void followDesktop(const QDBusConnection& bus);

signals:
    void appearanceChanged(orvane::Appearance appearance);
    void systemAppearanceChanged(orvane::Appearance appearance);

private:
    ThemeSwitch();
    void apply(Appearance appearance);
    void desktopPreferenceChanged(std::optional<Appearance> preference);

    Appearance m_appearance = Appearance::light;
    Appearance m_paletteAppearance = Appearance::light;
    std::optional<Appearance> m_desktopPreference;
    bool m_followingSystem = false;
    QPointer<DesktopAppearance> m_desktop;
};

}  // namespace orvane
