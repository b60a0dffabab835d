#pragma once

#include <QMetaType>
#include <QString>

namespace orvane {

// One picture of the watermark picture folder, known by its full path.
struct WatermarkImageItem {
    QString filePath;

    bool operator==(const WatermarkImageItem&) const = default;
};

}  // namespace orvane

Q_DECLARE_METATYPE(orvane::WatermarkImageItem)
