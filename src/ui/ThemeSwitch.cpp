#include "ui/ThemeSwitch.h"

#include <QGuiApplication>

#include "ui/Palette.h"

namespace orvane {

ThemeSwitch::ThemeSwitch() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        m_systemAppearance = window.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
    }
    m_appearance = m_systemAppearance;
}

ThemeSwitch& ThemeSwitch::instance() {
    static ThemeSwitch* const theSwitch = new ThemeSwitch;
    return *theSwitch;
}

void ThemeSwitch::setAppearance(Appearance appearance) {
    // Applies even when unchanged: the first call puts our palette in place of the desktop's.
    m_appearance = appearance;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setPalette(palette::qtPalette(appearance));
    }
    emit appearanceChanged(appearance);
}

}  // namespace orvane
