#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "ui/ThemedColor.h"

class QDBusVariant;

namespace orvane {

// The desktop's light or dark preference, as the freedesktop settings portal publishes it
// ("color-scheme" of "org.freedesktop.appearance" on the session bus). Asks once when made (the
// answer arrives later, without blocking) and follows the portal's change signal after that.
// Main thread only.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

    // Absent until the portal has answered, when no portal answers, and while the desktop states
    // no preference.
    std::optional<Appearance> preference() const { return m_preference; }

    // The preference a portal value stands for: 1 dark, 2 light; anything else none.
    static std::optional<Appearance> fromColorScheme(const QVariant& value);

signals:
    // After each answer or change that the portal sends, also when the preference stays the same.
    void preferenceChanged(std::optional<orvane::Appearance> preference);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void take(const QVariant& value);

    QDBusConnection m_bus;
    std::optional<Appearance> m_preference;
};

}  // namespace orvane
