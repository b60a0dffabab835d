/*
 * Holds the process's appearance and whether it follows the desktop. setAppearance fixes the
 * appearance and followSystem tracks systemAppearance; both go through apply, which installs the
 * matching palette and emits appearanceChanged. followDesktop makes a DesktopAppearance whose
 * preferenceChanged feeds desktopPreferenceChanged, which applies the new appearance only while
 * following.
 */
#include "ui/ThemeSwitch.h"

#include <QGuiApplication>

#include "ui/DesktopAppearance.h"
#include "ui/Palette.h"

namespace orvane {

ThemeSwitch::ThemeSwitch() {
    // With no GUI application there is no palette to read, so light stays the fallback.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        m_paletteAppearance = window.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
    }
    m_appearance = m_paletteAppearance;
}

ThemeSwitch& ThemeSwitch::instance() {
    // Made once and never deleted, so it stays valid until the process exits.
    static ThemeSwitch* const theSwitch = new ThemeSwitch;
    return *theSwitch;
}

Appearance ThemeSwitch::systemAppearance() const {
    return m_desktopPreference.value_or(m_paletteAppearance);
}

void ThemeSwitch::setAppearance(Appearance appearance) {
    m_followingSystem = false;
    apply(appearance);
}

void ThemeSwitch::followSystem() {
    m_followingSystem = true;
    apply(systemAppearance());
}

void ThemeSwitch::apply(Appearance appearance) {
    // Applies even when unchanged: the first call puts our palette in place of the desktop's.
    m_appearance = appearance;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setPalette(palette::qtPalette(appearance));
    }
    emit appearanceChanged(appearance);
}

void ThemeSwitch::followDesktop(const QDBusConnection& bus) {
    delete m_desktop;
    // The old bus's preference is dropped without a signal.
    m_desktopPreference.reset();
    m_desktop = new DesktopAppearance(bus, this);
    connect(m_desktop, &DesktopAppearance::preferenceChanged, this,
            &ThemeSwitch::desktopPreferenceChanged);
}

void ThemeSwitch::desktopPreferenceChanged(std::optional<Appearance> preference) {
    const Appearance before = systemAppearance();
    m_desktopPreference = preference;
    const Appearance now = systemAppearance();
    // Nothing is emitted unless the effective appearance moves; a first preference of light on a
    // light palette changes nothing.
    if (now == before) {
        return;
    }
    emit systemAppearanceChanged(now);
    if (m_followingSystem) {
        apply(now);
    }
}

}  // namespace orvane
