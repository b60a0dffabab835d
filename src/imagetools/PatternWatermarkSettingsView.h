#pragma once

#include <vector>

#include <QWidget>

class QComboBox;

namespace orvane {

class BoundSlider;
class BoundStepper;
class CustomColorPicker;
class FocusableTextField;
class JoinImagesViewModel;
class SharedWidth;

// The text watermark's panel: text, font and size, fill and border colours, border width, and
// the opacity, rotation and spacing of the tiles. Every control writes one property of the view
// model's text watermark settings and keeps no copy of it. Main thread only.
class PatternWatermarkSettingsView : public QWidget {
    Q_OBJECT

public:
    PatternWatermarkSettingsView(JoinImagesViewModel& viewModel, int stepperFieldWidth,
                                 QWidget* parent = nullptr);

    FocusableTextField& contentField() const { return *m_content; }
    QComboBox& fontMenu() const { return *m_fontMenu; }
    BoundStepper& fontSize() const { return *m_fontSize; }
    CustomColorPicker& fontColor() const { return *m_fontColor; }
    CustomColorPicker& borderColor() const { return *m_borderColor; }
    BoundStepper& borderWidth() const { return *m_borderWidth; }
    BoundSlider& opacity() const { return *m_opacity; }
    BoundSlider& rotation() const { return *m_rotation; }
    BoundSlider& margin() const { return *m_margin; }
    SharedWidth& labelWidth() const { return *m_labelWidth; }

    void sync();

private:
    void syncFonts();

    JoinImagesViewModel& m_viewModel;
    SharedWidth* m_labelWidth;
    FocusableTextField* m_content;
    QComboBox* m_fontMenu;
    BoundStepper* m_fontSize;
    CustomColorPicker* m_fontColor;
    CustomColorPicker* m_borderColor;
    BoundStepper* m_borderWidth;
    BoundSlider* m_opacity;
    BoundSlider* m_rotation;
    BoundSlider* m_margin;
};

}  // namespace orvane
