#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QRgb>

namespace orvane {

// The two looks of the interface. The desktop's own setting is mapped to one of them by the shell.
enum class Appearance { light, dark };

// An interface colour with one value per appearance, resolved when drawn. A derived colour is its
// base's values at an opacity, so it follows its base through every appearance switch.
class ThemedColor {
public:
    constexpr ThemedColor(QRgb light, QRgb dark) : m_light(light), m_dark(dark) {}
    constexpr ThemedColor(const ThemedColor& base, double opacity)
        : m_light(base.m_light), m_dark(base.m_dark), m_opacity(base.m_opacity * opacity) {}

    QColor resolve(Appearance appearance) const;
    // For the appearance now in force (ThemeSwitch); main thread.
    QColor resolve() const;

private:
    QRgb m_light;
    QRgb m_dark;
    double m_opacity = 1;
};

// A two-stop linear gradient from the bottom-trailing to the top-leading corner of what it fills.
class ThemedGradient {
public:
    constexpr ThemedGradient(const ThemedColor& start, const ThemedColor& end)
        : m_start(&start), m_end(&end) {}

    QLinearGradient resolve(const QRectF& rect, Appearance appearance,
                            Qt::LayoutDirection direction = Qt::LeftToRight) const;
    QLinearGradient resolve(const QRectF& rect,
                            Qt::LayoutDirection direction = Qt::LeftToRight) const;

private:
    const ThemedColor* m_start;
    const ThemedColor* m_end;
};

}  // namespace orvane
