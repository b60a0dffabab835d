#pragma once

#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

#include "host/SlideRangeKind.h"
#include "imagetools/HostPicker.h"
#include "imagetools/SlideRangeBinding.h"

namespace orvane {

// The slide range selector without its widgets: the user picks a kind of range (all slides, the
// slides selected in the host, or numbers typed as "1,3-5"), and the selector writes the kind, the
// slide numbers and their validity into the tool view model it is bound to.
//
// After a kind is chosen the numbers come from the host (sorted, hidden slides left out unless
// included, numbers past the last slide dropped); after an edit of the text they come from the
// text alone. It owns only what the user typed; the four bound values belong to the tool view
// model (see SlideRangeBinding), which must outlive it.
//
// Made by each tool page for its selector and kept as long as the page. GUI thread only: choosing
// a kind asks the host synchronously.
class SlideRangeSelectorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString slideRangeArrayString READ slideRangeArrayString NOTIFY
                   slideRangeArrayStringChanged)
    Q_PROPERTY(bool isSearchFocused READ isSearchFocused WRITE setIsSearchFocused NOTIFY
                   isSearchFocusedChanged)
    Q_PROPERTY(bool pptSelected READ pptSelected WRITE setPptSelected NOTIFY pptSelectedChanged)

public:
    SlideRangeSelectorModel(SlideRangeBinding binding, HostPicker host = currentHost(),
                            QObject* parent = nullptr);

    const SlideRangeBinding& binding() const { return m_binding; }

    // The range as typed, and its trimmed copy as of the last validity test.
    const QString& slideRangeArrayString() const { return m_slideRangeArrayString; }
    const QString& slideRangeArrayTrimmedString() const { return m_slideRangeArrayTrimmedString; }
    // The focus request of the range text field.
    bool isSearchFocused() const { return m_isSearchFocused; }
    void setIsSearchFocused(bool value);
    // Whether PowerPoint is the chosen host: only then is "selected slides" offered. Starts from
    // the current host kind; the page keeps it in step with the root view model.
    bool pptSelected() const { return m_pptSelected; }
    void setPptSelected(bool value);

    // Trims the typed text into slideRangeArrayTrimmedString and answers whether it is a range
    // text (SlideRangeText); a text whose numbers cannot be listed counts as invalid.
    bool isSlideRangeArrayStringValid();
    // The numbers of the typed text; empty when it is not valid.
    std::vector<std::int64_t> parseSlideRangeArrayString();
    // Valid for all and selected slides; for typed numbers, whether the text is valid.
    void updateSlideRangeValidity();

    // The user edited the range text: validity and numbers from the text alone, no host call.
    void setSlideRangeArrayString(const QString& text);
    // The user pressed a kind's button, even the one already on: takes the kind, then asks the
    // host for the slide numbers and keeps its answer (empty, and invalid, when there is none).
    void selectRangeMode(SlideRangeKind kind);

signals:
    void slideRangeArrayStringChanged(const QString& value);
    void isSearchFocusedChanged(bool value);
    void pptSelectedChanged(bool value);
    // One of the bound values changed.
    void boundValuesChanged();

private:
    SlideRangeBinding m_binding;
    HostPicker m_host;
    QString m_slideRangeArrayString;
    QString m_slideRangeArrayTrimmedString;
    bool m_isSearchFocused = false;
    bool m_pptSelected;
};

}  // namespace orvane
