/*
 * Builds the settings page as a grid: an appearance pop-up, a divider, host-application radios, a
 * divider, and a button that opens the log file, with stretch rows above and below. The theme and
 * host choices are bound both ways to the home view model: user picks call its setters, and its
 * change signals move the controls, so a change made elsewhere shows here. Combo items and radio
 * ids follow the order of allCases, so the model's indices must use that same order.
 */
#include "app/SettingsView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ApplicationThemeKind.h"
#include "app/HomeViewModel.h"
#include "app/LoggingSetup.h"
#include "host/ApplicationKind.h"
#include "platform/EnumText.h"
#include "platform/FileProbe.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Metrics.h"
#include "ui/StyledToggle.h"

namespace orvane {

namespace {

// Looks the key up in the platform's localized strings for the captions and control texts.
QString text(const std::string& key) {
    return QString::fromStdString(platform::localized(key));
}

// A plain horizontal line faded to 40% opacity through a graphics effect that the line owns.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    auto* fade = new QGraphicsOpacityEffect(line);
    fade->setOpacity(0.4);
    line->setGraphicsEffect(fade);
    return line;
}

}  // namespace

void showLogFile() {
    const std::string path = logFile().string();
    // Returns quietly when the path is empty or no file exists there yet, so the workspace is
    // never asked to open a missing file.
    if (path.empty() || !platform::fileProbe().exists(path))
        return;
    platform::workspace().openFile(path);
}

SettingsView::SettingsView(HomeViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setFixedSize(368, 200);
    const int small = int(metrics::smallPadding);
    const int large = int(metrics::largePadding);
    // A grid keeps the three right-aligned labels on one column, as wide as the widest.
    auto* grid = new QGridLayout(this);
    // The same margin on both sides: the dividers span the page evenly.
    grid->setContentsMargins(large, 0, large, 0);
    // The gap between the label and control columns is the small padding plus 12.
    grid->setHorizontalSpacing(small + 12);
    grid->setVerticalSpacing(small);
    // Stretch on rows 0 and 6, around content rows 1 to 5, centres the block vertically in the
    // fixed 200-point height.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 1);
    // Column 1 takes all the spare width, so the label column stays as wide as its widest caption.
    grid->setColumnStretch(1, 1);
    // Captures grid and small by reference; it is only called inside this constructor, while both
    // still exist.
    const auto label = [&](const std::string& key, int row) {
        auto* caption = new QLabel(text(key) + ":", this);
        caption->setFont(fonts::labelFont());
        caption->setContentsMargins(small, small, small, small);
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
    };

    label("Global.Appearance", 1);
    m_theme = new QComboBox(this);
    for (const auto theme : allCases<ApplicationThemeKind>()) {
        m_theme->addItem(text(localizedKey(theme)));
    }
    m_theme->setFixedSize(102, 28);
    m_theme->setCurrentIndex(model.selectThemeIndex());
    grid->addWidget(m_theme, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // activated fires only on a user's choice, not on setCurrentIndex, so the model's signal below
    // does not feed back into its setter.
    connect(m_theme, &QComboBox::activated, &model, &HomeViewModel::setSelectThemeIndex);
    connect(&model, &HomeViewModel::selectThemeIndexChanged, m_theme, &QComboBox::setCurrentIndex);

    grid->addWidget(divider(this), 2, 0, 1, 2);

    label("Library.Integration", 3);
    auto* radios = new QWidget(this);
    auto* radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, small, 0, 0);
    m_hosts = new QButtonGroup(this);
    int index = 0;
    for (const auto kind : allCases<ApplicationKind>()) {
        // The application's own radios, as in the tools: the chosen one filled with the accent,
        // clear in either appearance.
        auto* radio = new StyledToggle(ToggleStyle::metroRadio,
                                       QString::fromStdString(localizedName(kind)), radios);
        // Ids run 0, 1, 2 in allCases order, so idClicked reports the index the model stores.
        m_hosts->addButton(radio, index++);
        radioColumn->addWidget(radio);
    }
    // An index with no radio, such as -1, finds no button and leaves every radio unchecked.
    if (auto* chosen = m_hosts->button(model.selectApplicationKindIndex()))
        chosen->setChecked(true);
    grid->addWidget(radios, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    // idClicked fires only on clicks, so setChecked calls driven by the model do not loop back
    // into the setter.
    connect(m_hosts, &QButtonGroup::idClicked, &model,
            &HomeViewModel::setSelectApplicationKindIndex);
    connect(&model, &HomeViewModel::selectApplicationKindIndexChanged, this, [this](int value) {
        if (auto* chosen = m_hosts->button(value))
            chosen->setChecked(true);
    });

    grid->addWidget(divider(this), 4, 0, 1, 2);

    label("Global.Other", 5);
    m_showLog = new QPushButton(text("Global.ShowLog"), this);
    grid->addWidget(m_showLog, 5, 1, Qt::AlignLeft | Qt::AlignTop);
    connect(m_showLog, &QPushButton::clicked, this, &showLogFile);

    // The standard pop-up and button mark their focus only faintly: they show the ring that the
    // radios and the title bars show.
    FocusRingOverlay::attach(*m_theme);
    FocusRingOverlay::attach(*m_showLog);
}

}  // namespace orvane
