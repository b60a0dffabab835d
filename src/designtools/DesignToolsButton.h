#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "ui/DebounceTimer.h"

namespace orvane {

class HomeViewModel;
class RightClickableView;
class StyledButton;
class ThemedColor;

// The icon button of every design tools action, 32 points square: a 12-point image in a chromeless
// 20-point button with 6 points of padding, the key's localised text as its tooltip, and over all
// of it a click area that alone delivers clicks (left clicks after the 200 ms debounce, right and
// control clicks as right clicks; double clicks run nothing). The button underneath runs nothing
// and takes no keyboard focus. The icon is drawn in the foreground colour while PowerPoint is the
// chosen host and in grey otherwise; the button is never disabled. GUI thread only.
class DesignToolsButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 32;

    // The key names the image asset and the tooltip text. An empty action does nothing.
    DesignToolsButton(HomeViewModel& root, std::string localizedKey,
                      std::function<void()> leftClick, std::function<void()> rightClick = {},
                      QWidget* parent = nullptr, std::unique_ptr<DebounceTimer> timer = nullptr);

    const std::string& localizedKey() const { return m_key; }
    // Shows another key's image and tooltip; the actions stay.
    void setLocalizedKey(const std::string& key);

    // The icon's colour now.
    const ThemedColor& tint() const;

    StyledButton* button() const { return m_button; }
    RightClickableView* clickArea() const { return m_clickArea; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showKey();
    void followHost();

    HomeViewModel& m_root;
    std::string m_key;
    StyledButton* m_button = nullptr;
    RightClickableView* m_clickArea = nullptr;
};

}  // namespace orvane
