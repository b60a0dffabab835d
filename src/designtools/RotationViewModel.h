#pragma once

#include <cstdint>

#include <QObject>

#include "designtools/DesignToolsRow.h"
#include "host/DesignCommandRecords.h"

namespace orvane {

// The rotation row: turns the selected shapes by a quarter turn either way or flips them. Holds
// nothing and announces nothing. Click handlers run on the GUI thread and wait there until
// PowerPoint has run the script, after PowerPoint's readiness check (which may show its alerts;
// rotate and flip run the check once more themselves).
class RotationViewModel : public QObject {
    Q_OBJECT

public:
    explicit RotationViewModel(QObject* parent = nullptr);

    void rotateClicked(std::int64_t degrees);
    void flipClicked(FlipMode mode);

    DesignToolsRow row();
};

}  // namespace orvane
