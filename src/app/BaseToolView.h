#pragma once

#include <string>

#include <QWidget>

#include "app/TitleBar.h"

class QLabel;

namespace orvane {

class BaseToolViewModel;
class StyledButton;

// The tool's title key and help id: "ToolKind." and the raw value without "ViewModel", and the raw
// value with its first letter upper-cased.
std::string toolTitleKey(const std::string& rawValue);
std::string toolHelpId(const std::string& rawValue);

// The frame of every tool page: a title bar naming the tool, the page's own content, and over it
// a busy layer (spinner and prompt text) while the model is busy and a prompt layer (prompt text
// and a button running the model's check) while it asks for attention. A hidden layer takes no
// clicks; a shown one takes the keyboard focus (the prompt's on its button) and keeps the content
// under it out of reach of the keyboard too. GUI thread only.
class BaseToolView : public QWidget {
    Q_OBJECT

public:
    // The title bar names the tool and sends its help lookups to `help`.
    BaseToolView(BaseToolViewModel& model, QWidget* content, TitleBar::HelpAction help,
                 QWidget* parent = nullptr);

    BaseToolViewModel& model() const { return m_model; }
    TitleBar* titleBar() const { return m_titleBar; }
    QWidget* busyLayer() const { return m_busy; }
    QWidget* promptLayer() const { return m_prompt; }
    QLabel* busyText() const { return m_busyText; }
    QLabel* promptText() const { return m_promptText; }
    StyledButton* checkButton() const { return m_check; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    BaseToolViewModel& m_model;
    QWidget* m_content = nullptr;
    TitleBar* m_titleBar = nullptr;
    QWidget* m_area = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_prompt = nullptr;
    QLabel* m_busyText = nullptr;
    QLabel* m_promptText = nullptr;
    StyledButton* m_check = nullptr;
};

}  // namespace orvane
