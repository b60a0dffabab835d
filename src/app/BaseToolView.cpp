#include "app/BaseToolView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/BaseToolViewModel.h"
#include "app/TitleBar.h"
#include "app/ToolKind.h"
#include "platform/EnumText.h"
#include "platform/Localization.h"
#include "ui/BusySpinner.h"
#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StyledButton.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

namespace {

std::string upperFirst(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

constexpr double busyOpacity = 0.7;
constexpr double promptOpacity = 0.9;

// Fills a cover layer with the background colour of the appearance in force, at this opacity.
// Its own fill is the one colour of the layer that the application palette does not carry, so it
// is set again on every appearance switch.
void tintCover(QWidget& layer, double opacity) {
    QPalette colours = layer.palette();
    QColor fill = palette::BackgroundColor.resolve();
    fill.setAlphaF(float(opacity));
    colours.setColor(QPalette::Window, fill);
    layer.setPalette(colours);
}

// A layer covering the content area.
QWidget* coverLayer(QWidget* parent, double opacity) {
    auto* layer = new QWidget(parent);
    layer->setAutoFillBackground(true);
    tintCover(*layer, opacity);
    return layer;
}

}  // namespace

std::string toolTitleKey(const std::string& rawValue) {
    std::string name = upperFirst(rawValue);
    constexpr std::string_view suffix = "ViewModel";
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at)) {
        name.erase(at, suffix.size());
    }
    return "ToolKind." + name;
}

std::string toolHelpId(const std::string& rawValue) {
    return upperFirst(rawValue);
}

BaseToolView::BaseToolView(BaseToolViewModel& model, QWidget* content, TitleBar::HelpAction help,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_content(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::string raw{rawValue(model.kind())};
    m_titleBar =
        new TitleBar(QString::fromStdString(platform::localized(toolTitleKey(raw))), nullptr,
                     nullptr, Qt::AlignHCenter, toolHelpId(raw), std::move(help), this);
    column->addWidget(m_titleBar);

    m_area = new QWidget(this);
    auto* centred = new QVBoxLayout(m_area);
    centred->setContentsMargins(0, 0, 0, 0);
    if (content)
        centred->addWidget(content, 0, Qt::AlignCenter);
    column->addWidget(m_area, 1);

    m_busy = coverLayer(m_area, busyOpacity);
    // Holds the focus while shown, yet is no Tab stop.
    m_busy->setFocusPolicy(Qt::ClickFocus);
    auto* busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addStretch();
    // Always running: the layer itself is shown only while busy.
    auto* spinner = new BusySpinner(BusySpinner::Size::regular, m_busy);
    spinner->setRunning(true);
    busyColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_busyText = new QLabel(m_busy);
    busyColumn->addWidget(m_busyText, 0, Qt::AlignHCenter);
    busyColumn->addStretch();

    m_prompt = coverLayer(m_area, promptOpacity);
    auto* promptColumn = new QVBoxLayout(m_prompt);
    promptColumn->addStretch();
    m_promptText = new QLabel(m_prompt);
    promptColumn->addWidget(m_promptText, 0, Qt::AlignHCenter);
    m_check = new StyledButton(ButtonStyle::dialogPrimary(false), m_prompt);
    m_check->setText(QString::fromStdString(platform::localized("JoinImages.Check")));
    m_check->setFixedSize(int(metrics::dialogButtonWidth), int(metrics::dialogButtonHeight));
    connect(m_check, &StyledButton::clicked, this, [this] { m_model.check(); });
    promptColumn->addWidget(m_check, 0, Qt::AlignHCenter);
    promptColumn->addStretch();

    connect(&ThemeSwitch::instance(), &ThemeSwitch::appearanceChanged, this, [this] {
        tintCover(*m_busy, busyOpacity);
        tintCover(*m_prompt, promptOpacity);
    });
    connect(&model, &BaseToolViewModel::isBusyChanged, this, &BaseToolView::follow);
    connect(&model, &BaseToolViewModel::isShowPromptChanged, this, &BaseToolView::follow);
    connect(&model, &BaseToolViewModel::promptMsgChanged, this, &BaseToolView::follow);
    follow();
}

void BaseToolView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_busy->setGeometry(m_area->rect());
    m_prompt->setGeometry(m_area->rect());
}

void BaseToolView::follow() {
    m_busyText->setText(m_model.promptMsg());
    m_promptText->setText(m_model.promptMsg());
    const bool busyShown = m_busy->isVisibleTo(this);
    const bool promptShown = m_prompt->isVisibleTo(this);
    const bool covered = m_model.isBusy() || m_model.isShowPrompt();
    // A covered control is out of reach of Tab and typing as well as of the mouse; the content is
    // given back before the layers go, so that the focus can return to it.
    if (m_content && !covered) {
        m_content->setEnabled(true);
    }
    // Hidden layers are taken out entirely, so the content below keeps every click.
    m_busy->setVisible(m_model.isBusy());
    m_prompt->setVisible(m_model.isShowPrompt());
    m_busy->setGeometry(m_area->rect());
    m_prompt->setGeometry(m_area->rect());
    m_prompt->raise();
    if (m_content && covered) {
        m_content->setEnabled(false);
    }
    // A layer that has just appeared takes the focus, the top one first.
    if (m_model.isShowPrompt() && !promptShown) {
        m_check->setFocus(Qt::OtherFocusReason);
    } else if (m_model.isBusy() && !busyShown && !m_model.isShowPrompt()) {
        m_busy->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace orvane
