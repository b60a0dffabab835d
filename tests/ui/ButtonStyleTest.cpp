/*
 * Checks the values the ButtonStyle factories produce and its state rules, then renders
 * StyledButton widgets into images to check fills, disabled veils, label contrast, focus rings and
 * shapes. The helpers work together: renderOf paints a widget onto a chosen background, same
 * compares colours with a tolerance, and over predicts what a translucent colour looks like on an
 * opaque one. Tests that switch the shared ThemeSwitch appearance set it back to light when they
 * end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "support/Contrast.h"
#include "ui/ButtonStyle.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

using namespace palette;

// The default transparent background makes unpainted pixels read alpha 0. A white background turns
// a translucent fill into a blend that over() can predict.
QImage renderOf(QWidget& widget, QColor background = Qt::transparent) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colours compared after the 8-bit round trip of the image and edge antialiasing.
bool same(QColor a, QColor b, int tolerance = 2) {
    // All four channels, alpha included, must fall within the tolerance. The default of 2 covers
    // rounding. Callers pass larger values where antialiasing mixes edge pixels.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A translucent colour laid over an opaque one.
QColor over(QColor top, QColor bottom) {
    // Source-over onto an opaque bottom: each channel is top·a + bottom·(1−a), and the result is
    // opaque. For example, red 0 at alpha 0.5 over red 1 gives 0.5.
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

TEST(ButtonStyle, TheFourStyles) {
    // The argument becomes the style's disabled flag, as the last check of this block shows.
    const ButtonStyle primary = ButtonStyle::dialogPrimary(true);
    EXPECT_EQ(primary.cornerRadius, 6);
    EXPECT_EQ(std::get<const ThemedGradient*>(primary.background), &accentGradient);
    EXPECT_EQ(primary.foregroundColor, &IdealForegroundColor);
    EXPECT_EQ(primary.padding, QMarginsF(4, 4, 4, 4));
    EXPECT_TRUE(primary.disabled);

    const ButtonStyle chromeless = ButtonStyle::chromeless(false);
    EXPECT_EQ(chromeless.cornerRadius, 2);
    EXPECT_EQ(std::get<const ThemedColor*>(chromeless.background), &HitAreaColor);
    EXPECT_EQ(chromeless.foregroundColor, &Gray5Color);
    EXPECT_EQ(chromeless.padding, QMarginsF());

    const ButtonStyle circle = ButtonStyle::circle();
    // An infinite radius asks for full rounding; effectiveCornerRadius turns it into half the
    // shorter side.
    EXPECT_TRUE(std::isinf(circle.cornerRadius));
    EXPECT_EQ(circle.foregroundColor, &BackgroundColor);
    EXPECT_EQ(circle.borderColor, &StrokeColor);
    EXPECT_EQ(circle.borderWidth, 1);

    const ButtonStyle sidebar = ButtonStyle::sidebarMenu();
    EXPECT_EQ(sidebar.cornerRadius, 4);
    EXPECT_EQ(std::get<const ThemedColor*>(sidebar.background), &HitAreaColor);
    EXPECT_EQ(sidebar.borderColor, nullptr);
}

TEST(ButtonStyle, StateColourOrder) {
    struct Case {
        bool disabled, pressed, hovering;
        const ThemedColor* expected;
    };
    // The rows follow precedence: disabled beats pressed, pressed beats hovering, and with no
    // state set the resting hit-area colour applies.
    const Case cases[] = {{true, true, true, &DisabledColor},
                          {false, true, true, &HighlightColor},
                          {false, false, true, &HoverColor},
                          {false, false, false, &HitAreaColor}};
    for (const auto& c : cases) {
        EXPECT_EQ(&ButtonStyle::stateColor(c.disabled, c.pressed, c.hovering), c.expected);
    }
    // An infinite radius on a 30×20 button gives 10, half the height, so the ends are semicircles.
    // A finite radius of 2 is kept as given.
    EXPECT_EQ(ButtonStyle::effectiveCornerRadius(std::numeric_limits<double>::infinity(), {30, 20}),
              10);
    EXPECT_EQ(ButtonStyle::effectiveCornerRadius(2, {30, 20}), 2);
}

TEST(StyledButton, DisabledLookIsAVeilOnly_TheActionStillRuns) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    StyledButton button(ButtonStyle::chromeless(true));
    button.resize(24, 24);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The click still emits clicked, although the style is disabled: disabling changes only what
    // is drawn.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    const QImage image = renderOf(button);
    // On a transparent render the centre pixel equals the disabled colour itself, so the veil is
    // all that is painted there.
    EXPECT_TRUE(same(image.pixelColor(12, 12), DisabledColor.resolve(Appearance::light)));
    // Pressed and disabled: still the disabled veil.
    button.setDown(true);
    // The disabled colour still wins over the pressed highlight, matching the stateColor order.
    EXPECT_TRUE(
        same(renderOf(button).pixelColor(12, 12), DisabledColor.resolve(Appearance::light)));
}

TEST(ButtonStyle, DisabledLabelKeepsThreeToOneOnItsWashInBothAppearances) {
    // The wash over either end of the gradient, or over the window behind a chromeless button.
    struct Case {
        const char* name;
        ButtonStyle style;
    };
    const std::vector<Case> cases{{"primary", ButtonStyle::dialogPrimary(true)},
                                  {"chromeless", ButtonStyle::chromeless(true)}};
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const QColor veil = DisabledColor.resolve(appearance);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (appearance == Appearance::dark ? " dark" : " light"));
            // A chromeless button has no fill of its own, so its label sits on the veil over the
            // window background. A gradient background replaces this with the veil over each end
            // of the gradient.
            std::vector<QColor> grounds{over(veil, BackgroundColor.resolve(appearance))};
            if (std::holds_alternative<const ThemedGradient*>(c.style.background)) {
                grounds = {over(veil, AccentColor.resolve(appearance)),
                           over(veil, GradientColor.resolve(appearance))};
            }
            // labelColor() returns a pointer that may be null, so it is checked before it is
            // resolved.
            ASSERT_NE(c.style.labelColor(), nullptr);
            const QColor label = c.style.labelColor()->resolve(appearance);
            const ButtonStyle enabled = c.name == std::string("primary")
                                            ? ButtonStyle::dialogPrimary(false)
                                            : ButtonStyle::chromeless(false);
            const QColor enabledLabel = enabled.labelColor()->resolve(appearance);
            for (const QColor& ground : grounds) {
                // Each ground must give at least 3:1 contrast, and the label must still differ
                // from the enabled one.
                EXPECT_GE(test::contrastRatio(label, ground), 3.0);
                // Still reads as disabled: quieter than the label's full strength.
                EXPECT_LT(test::contrastRatio(label, ground), 7.0);
            }
            EXPECT_NE(label.rgb(), enabledLabel.rgb());
        }
    }
}

TEST(StyledButton, DisabledPrimaryDrawsItsLabelInTheDisabledColour) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeSwitch::instance().setAppearance(appearance);
        StyledButton button(ButtonStyle::dialogPrimary(true));
        button.setText("Export");
        button.resize(80, 26);
        const QImage image = renderOf(button);
        const QColor label = DisabledForegroundColor.resolve(appearance);
        // Pixels near the disabled label colour are counted with a tolerance of 12 to admit
        // antialiased glyph edges. Near-white pixels are counted separately.
        int strokes = 0;
        int white = 0;
        for (int x = 0; x < 80; ++x) {
            for (int y = 0; y < 26; ++y) {
                strokes += same(image.pixelColor(x, y), label, 12);
                white += same(image.pixelColor(x, y), QColor(Qt::white), 2);
            }
        }
        // More than 10 matching pixels shows the text was actually drawn in the disabled colour.
        EXPECT_GT(strokes, 10);
        EXPECT_EQ(white, 0) << "no white label on the pale wash";
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(StyledButton, KeyboardFocusShowsARingInBothAppearances_AClickDoesNot) {
    struct Case {
        const char* name;
        ButtonStyle style;
        const ThemedColor& ring;
    };
    const std::vector<Case> cases{
        {"chromeless", ButtonStyle::chromeless(false), AccentColor},
        {"primary", ButtonStyle::dialogPrimary(false), IdealForegroundColor}};
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        ThemeSwitch::instance().setAppearance(appearance);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (appearance == Appearance::dark ? " dark" : " light"));
            // Each case gets a fresh window, so focus history does not carry over from the
            // previous case.
            QWidget window;
            auto* button = new StyledButton(c.style, &window);
            button->setGeometry(0, 0, 80, 26);
            // Opened by a click, the window hands its first control the focus quietly; Tab
            // brings the ring.
            QTest::mouseClick(&window, Qt::LeftButton);
            window.show();
            QApplication::setActiveWindow(&window);
            // StrongFocus lets both Tab and a click give the button focus.
            EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
            // The click that opened the window left the first focus without a ring.
            EXPECT_FALSE(button->showsFocusRing());
            button->clearFocus();
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->showsFocusRing());
            // The test expects the ring colour one pixel below the top edge, at mid-width. The
            // wide tolerance of 40 allows for antialiasing of the thin ring.
            const QColor edge = renderOf(*button).pixelColor(40, 1);
            EXPECT_TRUE(same(edge, c.ring.resolve(appearance), 40)) << edge.name().toStdString();
            // A click on a ringed button drops the ring, even though the button keeps focus.
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(button->showsFocusRing());
        }
    }
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

// A window that a key opened (a shortcut, Return on a menu item) hands its first control the
// focus with the ring: the user is on the keyboard.
TEST(StyledButton, TheFirstFocusOfAWindowShowsTheRingWhenAKeyOpenedIt) {
    struct Case {
        const char* name;
        // Runs on a separate opener widget before the window exists, so the last input seen is the
        // one that decides.
        std::function<void(QWidget&)> open;
        bool ring;
    };
    const std::vector<Case> cases{
        {"a click", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton); }, false},
        {"a key", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Comma, Qt::ControlModifier); },
         true},
        {"a click after a key",
         [](QWidget& w) {
             // Only the last input counts: a Tab followed by a click leaves the new window without
             // a ring.
             QTest::keyClick(&w, Qt::Key_Tab);
             QTest::mouseClick(&w, Qt::LeftButton);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget opener;
        c.open(opener);
        QWidget window;
        auto* button = new StyledButton(ButtonStyle::chromeless(false), &window);
        button->setGeometry(0, 0, 80, 26);
        window.show();
        QApplication::setActiveWindow(&window);
        // The window hands its first control focus on activation, without any further input.
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(button->showsFocusRing(), c.ring);
        // The window coming back later keeps what its control showed.
        QTest::mouseClick(&opener, Qt::LeftButton);
        QApplication::setActiveWindow(&opener);
        QApplication::setActiveWindow(&window);
        EXPECT_EQ(button->showsFocusRing(), c.ring);
    }
}

TEST(StyledButton, PressedTintShowsWhileHeld) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    StyledButton button(ButtonStyle::sidebarMenu());
    button.resize(100, 30);
    const QColor white(Qt::white);
    // At rest the sidebar style paints nothing visible over white.
    EXPECT_TRUE(same(renderOf(button, white).pixelColor(50, 15), white)) << "invisible at rest";
    button.setDown(true);
    // Held down, the centre shows the highlight composited over white, as predicted by over().
    EXPECT_TRUE(same(renderOf(button, white).pixelColor(50, 15),
                     over(HighlightColor.resolve(Appearance::light), white)));
}

TEST(StyledButton, CircleStyleDrawsACircleOrCapsuleWithAThinOutline) {
    ThemeSwitch::instance().setAppearance(Appearance::dark);
    // At 30×30 the centre is filled, the corner pixel (1,1) lies outside the circle, and (15,0)
    // sits on the outline.
    StyledButton button(ButtonStyle::circle());
    button.resize(30, 30);
    QImage image = renderOf(button);
    EXPECT_TRUE(same(image.pixelColor(15, 15), BackgroundColor.resolve(Appearance::dark)));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "outside the circle";
    // The outline's top edge, a little antialiased.
    EXPECT_TRUE(same(image.pixelColor(15, 0), StrokeColor.resolve(Appearance::dark), 10));

    // At 60×20 the infinite radius becomes 10, making a capsule whose rounded ends still leave
    // (1,1) clear.
    button.resize(60, 20);
    image = renderOf(button);
    EXPECT_TRUE(same(image.pixelColor(30, 0), StrokeColor.resolve(Appearance::dark), 10));
    EXPECT_TRUE(same(image.pixelColor(30, 10), BackgroundColor.resolve(Appearance::dark)));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "capsule end";
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

TEST(StyledButton, PrimaryStyleFillsWithTheAccentGradient_LabelInTheIdealForeground) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    StyledButton button(ButtonStyle::dialogPrimary());
    button.setText("Check");
    button.resize(80, 26);
    const QImage image = renderOf(button);
    // Bottom-trailing leans to the accent colour, top-leading to the gradient colour.
    const auto distance = [](QColor a, QColor b) {
        // A Manhattan distance: the sum of the absolute red, green and blue differences.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    const QColor accent = AccentColor.resolve(Appearance::light);
    const QColor second = GradientColor.resolve(Appearance::light);
    // (78,24) is near the bottom-trailing corner and must be closer to the accent; (2,2) is near
    // the top-leading corner and must be closer to the gradient colour.
    EXPECT_LT(distance(image.pixelColor(78, 24), accent),
              distance(image.pixelColor(78, 24), second));
    EXPECT_LT(distance(image.pixelColor(2, 2), second), distance(image.pixelColor(2, 2), accent));
    // The label's strokes are the only near-white pixels.
    int white = 0;
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 26; ++y) {
            // A distance under 30 counts as near the ideal foreground. More than 10 such pixels
            // shows the label was drawn.
            white += distance(image.pixelColor(x, y),
                              IdealForegroundColor.resolve(Appearance::light)) < 30;
        }
    }
    EXPECT_GT(white, 10);
    // The primary style makes the button expand horizontally.
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

}  // namespace
}  // namespace orvane
