#pragma once

#include <map>

#include <QWidget>

#include "host/SlideRangeKind.h"

class QHBoxLayout;
class QSpacerItem;

namespace orvane {

class FocusableTextField;
class HomeViewModel;
class SlideRangeSelectorModel;
class StyledToggle;

// The slide range selector of the image tool pages: a radio button per kind of range ("selected
// slides" only while PowerPoint is the chosen host), the range text field while typed numbers are
// chosen, and the "including hidden slides" check box. Shows the model's state and hands every
// press and edit to it; it never says that a typed range is invalid (the tool's Export button
// does, by being disabled). GUI thread only.
class SlideRangeSelector : public QWidget {
    Q_OBJECT

public:
    // The model is the page's and must outlive this view.
    explicit SlideRangeSelector(SlideRangeSelectorModel& model, QWidget* parent = nullptr);

    // Keeps the model's PowerPoint flag in step with the root view model's host choice.
    void followRootViewModel(const HomeViewModel& root);

    SlideRangeSelectorModel& model() const { return m_model; }
    StyledToggle* kindButton(SlideRangeKind kind) const { return m_kindButtons.at(kind); }
    FocusableTextField* rangeField() const { return m_rangeField; }
    StyledToggle* includeHiddenSlidesBox() const { return m_includeHidden; }

private:
    void follow();

    SlideRangeSelectorModel& m_model;
    QHBoxLayout* m_kinds = nullptr;
    std::map<SlideRangeKind, StyledToggle*> m_kindButtons;
    // The gap in front of each button but the first; owned by m_kinds.
    std::map<SlideRangeKind, QSpacerItem*> m_gapsBefore;
    FocusableTextField* m_rangeField = nullptr;
    StyledToggle* m_includeHidden = nullptr;
};

}  // namespace orvane
