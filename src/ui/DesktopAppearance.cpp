/*
 * Tracks the desktop's light or dark preference over D-Bus: the constructor subscribes to the
 * settings portal's SettingChanged signal and sends an asynchronous ReadOne, falling back to Read
 * when the portal lacks ReadOne. Replies and change signals both go through take, which maps the
 * color-scheme value and emits preferenceChanged. Without a bus connection nothing is asked and
 * the preference stays absent.
 */
#include "ui/DesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "platform/Log.h"

namespace orvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A portal that is slow to start must not hold the appearance up for long; the palette's guess
// stands meanwhile.
constexpr int kReadTimeoutMs = 5000;

// Read answers a variant inside a variant; ReadOne and the change signal answer one.
QVariant unwrapped(QVariant value) {
    // At most two levels are unwrapped, enough for Read's variant inside a variant; a plain value
    // passes through unchanged.
    for (int depth = 0; depth < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

DesktopAppearance::DesktopAppearance(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    if (!m_bus.isConnected()) {
        return;
    }
    // The slot's argument types are looked up by name: the variant type must be known first.
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QString, QString, QDBusVariant)))) {
        platform::log(platform::LogLevel::Warning, ORVANE_LOG_ORIGIN,
                      "The desktop's appearance changes cannot be watched");
    }
    read(QStringLiteral("ReadOne"));
}

std::optional<Appearance> DesktopAppearance::fromColorScheme(const QVariant& value) {
    const QVariant scheme = unwrapped(value);
    // Only an unsigned int counts; any other type gives no preference.
    if (scheme.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    switch (scheme.toUInt()) {
        case 1:
            return Appearance::dark;
        case 2:
            return Appearance::light;
        default:
            return std::nullopt;
    }
}

void DesktopAppearance::read(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << kKey;
    // The watcher is a child of this object, so it goes with it if no reply comes; the call gives
    // up after kReadTimeoutMs.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReadTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, method](QDBusPendingCallWatcher* answer) {
            // Deferred deletion, because the watcher is still in use while its finished signal
            // runs.
            answer->deleteLater();
            const QDBusMessage reply = answer->reply();
            // A reply with no arguments, another error or a timeout leaves the preference as it
            // was.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                take(reply.arguments().constFirst());
                return;
            }
            // Portals before version 2 know only Read.
            if (method == QStringLiteral("ReadOne") &&
                reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                // A failing Read is not retried, since only ReadOne falls back.
                read(QStringLiteral("Read"));
            }
        });
}

void DesktopAppearance::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group == kGroup && key == kKey) {
        take(value.variant());
    }
}

void DesktopAppearance::take(const QVariant& value) {
    // Any value other than 1 or 2 clears an earlier preference rather than keeping it.
    m_preference = fromColorScheme(value);
    emit preferenceChanged(m_preference);
}

}  // namespace orvane
