#pragma once

#include <QObject>

#include "designtools/DesignToolsRow.h"
#include "host/DesignCommandRecords.h"

namespace orvane {

// The selection row: groups and ungroups the selected shapes and moves them in the stacking order.
// Holds nothing and announces nothing. Click handlers run on the GUI thread and wait there until
// PowerPoint has run the script, after PowerPoint's readiness check (which may show its alerts).
class SelectionViewModel : public QObject {
    Q_OBJECT

public:
    explicit SelectionViewModel(QObject* parent = nullptr);

    void groupClicked();
    void ungroupClicked();
    void zOrderClicked(ZOrderMode mode);

    DesignToolsRow row();
};

}  // namespace orvane
