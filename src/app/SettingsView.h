#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QPushButton;

namespace orvane {

class HomeViewModel;

// Opens the log file in the desktop's viewer when it has been written; otherwise does nothing.
void showLogFile();

// The settings window's page: the appearance pop-up, the host radio group and the button that
// opens the log file. Both pickers are bound to the root view model's indices. GUI thread only.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(HomeViewModel& model, QWidget* parent = nullptr);

    QComboBox* themePicker() const { return m_theme; }
    QButtonGroup* hostPicker() const { return m_hosts; }
    QPushButton* showLogButton() const { return m_showLog; }

private:
    HomeViewModel& m_model;
    QComboBox* m_theme = nullptr;
    QButtonGroup* m_hosts = nullptr;
    QPushButton* m_showLog = nullptr;
};

}  // namespace orvane
