#pragma once

#include <string>

#include <QObject>

#include "designtools/DesignToolsRow.h"
#include "host/DesignCommandRecords.h"

namespace orvane {

class HomeViewModel;

// The alignment row: aligns or distributes the shapes selected in PowerPoint relative to the slide
// or to the shapes themselves, and switches between the two references, which the shared root
// view model keeps. Holds nothing of its own and announces nothing.
//
// The click handlers run on the GUI thread: each first runs PowerPoint's readiness check (which
// may show its alerts); align and distribute then queue the script on the design tools' background
// queue and return at once.
class AlignmentViewModel : public QObject {
    Q_OBJECT

public:
    explicit AlignmentViewModel(HomeViewModel& root, QObject* parent = nullptr);

    // The operations, on whatever thread calls them; they return when PowerPoint has run the
    // script.
    static void align(AlignMode mode, bool relativeToSlide);
    static void distribute(DistributeMode mode, bool relativeToSlide);

    void alignClicked(AlignMode mode);
    void distributeClicked(DistributeMode mode);
    // Switches the reference once the check has passed.
    void referenceClicked();

    // The reference button names the reference in force, not the one a click switches to.
    std::string referenceKey() const;

    DesignToolsRow row();

private:
    HomeViewModel& m_root;
};

}  // namespace orvane
