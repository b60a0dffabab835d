// The "System" appearance follows the desktop's light or dark preference through a settings
// portal on a private session bus.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include "support/PrivateSessionBus.h"
#include "ui/DesktopAppearance.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

const QString kPortal = "org.freedesktop.portal.Desktop";
const QString kPath = "/org/freedesktop/portal/desktop";
const QString kSettings = "org.freedesktop.portal.Settings";

// Stands in for the settings portal: answers the colour scheme it is given, to ReadOne or, like
// a portal before version 2, to Read only, and keeps the calls it took.
class FakePortal final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.member();
        const QVariant value = colorScheme;
        if (message.member() == "ReadOne" && !readOneOnly) {
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                                     "no ReadOne here"));
        } else if (message.member() == "ReadOne") {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else if (message.member() == "Read") {
            // Read wraps the value once more.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))));
        }
        return true;
    }

    QVariant colorScheme = QVariant::fromValue(uint(1));
    bool readOneOnly = true;
    QStringList calls;
};

void sendChange(QDBusConnection& bus, const QString& group, const QString& key,
                const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kSettings, "SettingChanged");
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}

QColor windowColour() {
    return QGuiApplication::palette().color(QPalette::Window);
}

class PortalAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "install dbus-daemon";
        ASSERT_TRUE(service.registerVirtualObject(kPath, &portal));
        ASSERT_TRUE(service.registerService(kPortal));
    }
    void TearDown() override {
        // The switch outlives the test: it watches no bus of ours afterwards.
        ThemeSwitch::instance().followDesktop(QDBusConnection(QString()));
        ThemeSwitch::instance().setAppearance(Appearance::light);
    }

    test::PrivateSessionBus bus;
    FakePortal portal;
    QDBusConnection service = bus.connect("portal");
    QDBusConnection application = bus.connect("application");
};

TEST_F(PortalAppearance, SystemFollowsThePortalsDarkAnswerThenItsChangeToLight) {
    auto& themeSwitch = ThemeSwitch::instance();
    themeSwitch.setAppearance(Appearance::light);
    themeSwitch.followSystem();
    QSignalSpy switched(&themeSwitch, &ThemeSwitch::appearanceChanged);
    themeSwitch.followDesktop(application);
    ASSERT_TRUE(QTest::qWaitFor([&] { return themeSwitch.appearance() == Appearance::dark; }));
    EXPECT_EQ(portal.calls, QStringList{"ReadOne"});
    EXPECT_EQ(themeSwitch.systemAppearance(), Appearance::dark);
    // As the settings' picker does it: the whole application palette changes.
    EXPECT_EQ(windowColour(), palette::BackgroundColor.resolve(Appearance::dark));

    sendChange(service, "org.freedesktop.appearance", "color-scheme", uint(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return themeSwitch.appearance() == Appearance::light; }));
    EXPECT_EQ(windowColour(), palette::BackgroundColor.resolve(Appearance::light));
    EXPECT_EQ(switched.count(), 2);
}

TEST_F(PortalAppearance, AChosenAppearanceStaysWhateverTheDesktopPrefers) {
    auto& themeSwitch = ThemeSwitch::instance();
    themeSwitch.setAppearance(Appearance::light);
    themeSwitch.followDesktop(application);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return themeSwitch.systemAppearance() == Appearance::dark; }));
    EXPECT_EQ(themeSwitch.appearance(), Appearance::light);
    // Picking "System" afterwards takes the desktop's preference at once.
    themeSwitch.followSystem();
    EXPECT_EQ(themeSwitch.appearance(), Appearance::dark);
}

TEST_F(PortalAppearance, AnOlderPortalIsAskedThroughRead) {
    portal.readOneOnly = false;
    DesktopAppearance desktop(application);
    QSignalSpy answered(&desktop, &DesktopAppearance::preferenceChanged);
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_EQ(portal.calls, (QStringList{"ReadOne", "Read"}));
    EXPECT_EQ(desktop.preference(), Appearance::dark);
}

TEST_F(PortalAppearance, OtherSettingsAndForeignValuesDoNotPassForAPreference) {
    DesktopAppearance desktop(application);
    QSignalSpy changed(&desktop, &DesktopAppearance::preferenceChanged);
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_EQ(desktop.preference(), Appearance::dark);

    // Another key of the group, and the same key of another group: not a change of ours.
    sendChange(service, "org.freedesktop.appearance", "accent-color", uint(2));
    sendChange(service, "org.gnome.desktop.interface", "color-scheme", uint(2));
    // No preference stated: the palette's guess applies again.
    sendChange(service, "org.freedesktop.appearance", "color-scheme", uint(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(desktop.preference(), std::nullopt);

    struct Case {
        const char* name;
        QVariant value;
        std::optional<Appearance> preference;
    };
    const std::vector<Case> cases{
        {"dark", QVariant::fromValue(uint(1)), Appearance::dark},
        {"light", QVariant::fromValue(uint(2)), Appearance::light},
        {"a value no portal sends", QVariant::fromValue(uint(3)), std::nullopt},
        {"a signed number", QVariant::fromValue(int(1)), std::nullopt},
        {"a text", QVariant::fromValue(QString("dark")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopAppearance::fromColorScheme(c.value), c.preference);
        EXPECT_EQ(DesktopAppearance::fromColorScheme(QVariant::fromValue(QDBusVariant(c.value))),
                  c.preference);
    }
}

TEST(DesktopAppearance, WithoutAPortalThePalettesGuessStands) {
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << "install dbus-daemon";
    auto& themeSwitch = ThemeSwitch::instance();
    QDBusConnection lonely = bus.connect("lonely");
    DesktopAppearance desktop(lonely);
    QSignalSpy changed(&desktop, &DesktopAppearance::preferenceChanged);
    // The bus refuses the call at once, as nobody owns the portal's name; a later call on the same
    // connection is answered after that refusal.
    EXPECT_FALSE(lonely.interface()->isServiceRegistered(kPortal).value());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(desktop.preference(), std::nullopt);
    const Appearance guess = themeSwitch.systemAppearance();
    themeSwitch.followDesktop(QDBusConnection(QString()));
    EXPECT_EQ(themeSwitch.systemAppearance(), guess);
}

}  // namespace
}  // namespace orvane
