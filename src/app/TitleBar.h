#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QUrl>
#include <QWidget>

#include "client/DocumentModel.h"
#include "client/RequestHeaders.h"

class QHBoxLayout;
class QLabel;

namespace orvane {

class StyledButton;

// The language a help document is asked for in, from a locale name ("zh_TW.UTF-8",
// "zh-Hant-HK"): "zh-" and the script the name spells out ("Hans" when it names none; none is
// inferred from the region) for Chinese, "en-US" for everything else.
std::string documentLanguage(std::string_view localeName);

// The help document asked for a help id: the id with the one document name whose spelling
// changed rewritten, our platform and the locale's document language (by default the user's
// current locale).
DocumentModel helpDocument(const std::string& helpId,
                           std::string_view localeName = currentLocaleName());

// The help document asked for a page: the path of the page's address (no query; empty when the
// page shows nothing), our platform and the locale's document language.
DocumentModel pageHelpDocument(const QUrl& pageUrl,
                               std::string_view localeName = currentLocaleName());

// The 40-point bar over a window's content: a label placed left or centred, the caller's left and
// right command widgets, an optional help button and the pin button that keeps the window above
// the others, then any widgets appended after the pin. The buttons lie on rounded patches of the
// background colour, so that they can be seen over any page. Help lookups go to the given
// callback. GUI thread only.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    using HelpAction = std::function<void(const DocumentModel&)>;

    TitleBar(const QString& label, QWidget* leftCommands, QWidget* rightCommands,
             Qt::Alignment alignment, std::optional<std::string> helpId, HelpAction help,
             QWidget* parent = nullptr);

    QString label() const;
    const std::optional<std::string>& helpId() const { return m_helpId; }
    StyledButton* helpButton() const { return m_helpButton; }
    StyledButton* pinButton() const { return m_pinButton; }
    // Whether the pin shows its window on the floating level.
    bool isPinned() const { return m_pin; }

    // Puts this bar's window on the other level: a window that floats, also one that only floats
    // along with another, goes back to the normal level. The pin follows the window's level,
    // whoever changes it.
    void togglePin();
    void askHelp();
    // Adds a button after the pin (and after those appended before), with the same padding.
    void appendTrailing(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followLeftCommands();
    void showPinned(bool pinned);

    QLabel* m_label = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_leftCommands = nullptr;
    QWidget* m_trailing = nullptr;
    std::optional<std::string> m_helpId;
    HelpAction m_help;
    StyledButton* m_helpButton = nullptr;
    StyledButton* m_pinButton = nullptr;
    bool m_pin = false;
};

}  // namespace orvane
