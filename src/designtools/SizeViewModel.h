#pragma once

#include <QObject>

#include "designtools/DesignToolsRow.h"
#include "host/DesignCommandRecords.h"

namespace orvane {

// The size row: matches the selected shapes' width, height or size to the last one, moves one
// edge of each to the common edge of the whole selection, or exchanges two shapes. Each button
// runs one kind on both mouse buttons with opposite lock-aspect-ratio flags. Holds nothing and
// announces nothing.
//
// The click handler runs on the GUI thread: PowerPoint's readiness check first (it may show its
// alerts), then the script goes to the design tools' background queue and the click returns.
class SizeViewModel : public QObject {
    Q_OBJECT

public:
    explicit SizeViewModel(QObject* parent = nullptr);

    // The size dispatch on the shared PowerPoint object, on whatever thread calls it; returns when
    // PowerPoint has run the script.
    static void resize(PowerPointResizeMode kind, bool lockAspectRatio);

    void resizeClicked(PowerPointResizeMode kind, bool lockAspectRatio);

    DesignToolsRow row();
};

}  // namespace orvane
