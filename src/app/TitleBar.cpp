/*
 * Builds a window's title bar as one row: an optional leading plate for the caller's left
 * commands, the label, and a trailing plate. The trailing plate holds the right commands, an
 * optional help button, the pin, then any appended widgets. The pin's look follows the window's
 * floating level through togglePin, showEvent and the WindowLevels levelChanged signal. All three
 * go through showPinned, which caches the state in m_pin. A help click turns the stored id into a
 * DocumentModel via helpDocument and hands it to the callback.
 */
#include "app/TitleBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "platform/Localization.h"
#include "ui/Fonts.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ToolTipView.h"
#include "ui/WindowStacking.h"

namespace orvane {

namespace {

// The one help document whose name changed its letter case; old ids still ask for it.
constexpr std::string_view kRenamedDocument = "ExportImagepresentation";
// Both spellings have the same length, so a replacement never shifts the text that follows it.
constexpr std::string_view kDocumentName = "ExportImagePresentation";

// Matching keeps letter case, so an id already spelled the current way comes back unchanged;
// "Tools.ExportImagepresentation" becomes "Tools.ExportImagePresentation".
std::string rewriteHelpId(std::string id) {
    // The search resumes just past the inserted name, so replaced text is never searched again.
    for (auto at = id.find(kRenamedDocument); at != std::string::npos;
         at = id.find(kRenamedDocument, at + kDocumentName.size())) {
        id.replace(at, kRenamedDocument.size(), kDocumentName);
    }
    return id;
}

// The ground of a cluster of bar buttons: a rounded patch of the background colour, so that the
// icons keep their contrast over whatever page lies under the bar.
class ButtonPlate : public QWidget {
public:
    explicit ButtonPlate(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        const int inset = static_cast<int>(metrics::smallPadding);
        // The buttons bring their trailing padding; the same lies before the first.
        row->setContentsMargins(static_cast<int>(metrics::mediumPadding), inset, 0, inset);
        row->setSpacing(0);
    }
    // The cast holds because the constructor always installs a QHBoxLayout as this widget's
    // layout.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no pen the plate is a fill without an outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::BackgroundColor.resolve());
        painter.drawRoundedRect(QRectF(rect()), kPlateRadius, kPlateRadius);
    }

private:
    static constexpr double kPlateRadius = 6;
};

// The 24 by 24 button leaves 4 points around its 16 by 16 icon, which is tinted in the icon
// colour.
StyledButton* barButton(const QString& image, QWidget* parent) {
    auto* button = new StyledButton(ButtonStyle::chromeless(false), parent);
    button->setImageLabel(image, {16, 16}, &palette::IconColor);
    button->setFixedSize(24, 24);
    return button;
}

}  // namespace

std::string documentLanguage(std::string_view localeName) {
    const auto [language, script] = localeSubtags(localeName);
    // Only language and script are read, so a Chinese name without a script gets Hans whatever its
    // region, and every other language falls back to en-US.
    if (language == "zh") {
        return "zh-" + (script.empty() ? std::string("Hans") : script);
    }
    return "en-US";
}

DocumentModel helpDocument(const std::string& helpId, std::string_view localeName) {
    return DocumentModel{rewriteHelpId(helpId), platformName(), documentLanguage(localeName)};
}

DocumentModel pageHelpDocument(const QUrl& pageUrl, std::string_view localeName) {
    // The page's path is sent as it is: the renamed document is a tool's help id, not a path.
    return DocumentModel{pageUrl.isEmpty() ? std::string() : pageUrl.path().toStdString(),
                         platformName(), documentLanguage(localeName)};
}

TitleBar::TitleBar(const QString& label, QWidget* leftCommands, QWidget* rightCommands,
                   Qt::Alignment alignment, std::optional<std::string> helpId, HelpAction help,
                   QWidget* parent)
    : QWidget(parent), m_helpId(std::move(helpId)), m_help(std::move(help)) {
    setFixedHeight(static_cast<int>(metrics::titleBarHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int trailing = static_cast<int>(metrics::mediumPadding);
    // The leading plate exists only with left commands, so m_leading and m_leftCommands stay null
    // otherwise.
    if (leftCommands) {
        auto* leading = new ButtonPlate(this);
        leading->row()->addWidget(leftCommands);
        m_leading = leading;
        m_leftCommands = leftCommands;
        // Watching the command widget's layout requests lets the plate hide or show as commands
        // come and go; the first call sets the state before any such request arrives.
        leftCommands->installEventFilter(this);
        followLeftCommands();
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    m_label = new QLabel(label, this);
    m_label->setFont(fonts::titleBarFont());
    m_label->setContentsMargins(static_cast<int>(metrics::largePadding), 0, 0, 0);
    // Centring puts the label between two equal stretches; otherwise only the stretch after it
    // pushes the trailing plate to the end.
    if (alignment & Qt::AlignHCenter)
        row->addStretch(1);
    row->addWidget(m_label);
    row->addStretch(1);
    // The trailing plate is always made, because the pin always lives on it.
    m_trailing = new ButtonPlate(this);
    auto* cluster = static_cast<ButtonPlate*>(m_trailing)->row();
    if (rightCommands)
        cluster->addWidget(rightCommands);
    // Without a help id no help button is made and helpButton() stays null.
    if (m_helpId) {
        m_helpButton = barButton("QuestionCircle", m_trailing);
        ToolTipView::attach(*m_helpButton,
                            QString::fromStdString(platform::localized("Shell.Help")));
        connect(m_helpButton, &StyledButton::clicked, this, &TitleBar::askHelp);
        cluster->addWidget(m_helpButton);
        // The plate's right margin is zero, so this spacing is the trailing padding after the
        // button.
        cluster->addSpacing(trailing);
    }
    m_pinButton = barButton("Pin", m_trailing);
    ToolTipView::attach(*m_pinButton, QString::fromStdString(platform::localized("Shell.Pin")));
    connect(m_pinButton, &StyledButton::clicked, this, &TitleBar::togglePin);
    connect(&WindowLevels::instance(), &WindowLevels::levelChanged, this,
            [this](QWidget* changed, bool floating) {
                // Only changes to this bar's own top-level window count; when the bar is itself
                // the window, the pin keeps its local state.
                if (changed == window() && changed != this) {
                    showPinned(floating);
                }
            });
    cluster->addWidget(m_pinButton);
    cluster->addSpacing(trailing);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

void TitleBar::appendTrailing(QWidget* widget) {
    auto* cluster = static_cast<ButtonPlate*>(m_trailing)->row();
    // Reparenting into the trailing plate puts the widget after the pin and after earlier appended
    // widgets, each followed by the same padding.
    widget->setParent(m_trailing);
    cluster->addWidget(widget);
    cluster->addSpacing(static_cast<int>(metrics::mediumPadding));
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_leftCommands && event->type() == QEvent::LayoutRequest) {
        followLeftCommands();
    }
    // The event is passed on, not consumed, so the command widget still handles its layout
    // request.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::followLeftCommands() {
    // The plate shows only while there are commands on it.
    m_leading->setVisible(m_leftCommands->sizeHint().width() > 0);
}

QString TitleBar::label() const {
    return m_label->text();
}

void TitleBar::togglePin() {
    QWidget* w = window();
    // A bar with no separate window has no level to change, so the pin only flips its shown state.
    if (!w || w == this) {
        showPinned(!m_pin);
        return;
    }
    setWindowFloating(*w, !isWindowFloating(*w));
    // Also when the level did not change (nothing told of it).
    showPinned(isWindowFloating(*w));
}

void TitleBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window may have come up floating along with another.
    if (QWidget* w = window(); w && w != this) {
        showPinned(isWindowFloating(*w));
    }
}

void TitleBar::showPinned(bool pinned) {
    // An unchanged state returns early, so the icon is not re-rendered on every level notice.
    if (pinned == m_pin) {
        return;
    }
    m_pin = pinned;
    // While pinned the icon takes the accent colour, otherwise the normal icon colour.
    m_pinButton->setImageLabel("Pin", {16, 16},
                               m_pin ? &palette::AccentColor : &palette::IconColor);
}

void TitleBar::askHelp() {
    // Nothing happens unless both a help id and a callback were given; the locale defaults to the
    // current one.
    if (m_helpId && m_help)
        m_help(helpDocument(*m_helpId));
}

}  // namespace orvane
