#pragma once

#include <QObject>

#include "designtools/DesignToolsRow.h"
#include "host/DesignCommandRecords.h"

namespace orvane {

// The dock row: lines each selected shape up against the one before it on one side. Also stands
// behind the invisible placeholder beside it, which only reserves a row's space. Holds nothing and
// announces nothing. The click handler runs on the GUI thread and waits there until PowerPoint has
// run the script, after PowerPoint's readiness check (which may show its alerts; docking runs the
// check once more itself).
class DockViewModel : public QObject {
    Q_OBJECT

public:
    explicit DockViewModel(QObject* parent = nullptr);

    void dockClicked(DockMode mode);

    DesignToolsRow row();
    // No title, one line of three hidden buttons.
    static DesignToolsRow placeholderRow();
};

}  // namespace orvane
