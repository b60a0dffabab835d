#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QObject>
#include <QString>

#include "imagetools/WatermarkDrawing.h"
#include "imagetools/WatermarkSettingKind.h"

class QPainter;

namespace orvane {

class JoinImagesSettings;

// The live settings of one watermark kind: its kind, the user-defaults key of its stored record
// (the localised kind name), and a `propertyChanged` callback that reports each assigned property
// by name, also when the value did not change. Setters emit their Qt change signal only when the
// value differs. Made and owned by JoinImagesSettings for the life of the tool; GUI thread; a
// composition on another thread works on JoinImagesSettings::snapshot().
//
// Here load() and save() do nothing and there is no watermark picture.
class JoinImagesWatermarkSettingsBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvane::WatermarkSettingKind kind READ kind CONSTANT)
    Q_PROPERTY(QString settingKey READ settingKey CONSTANT)

public:
    using PropertyChanged = std::function<void(const QString& name)>;

    explicit JoinImagesWatermarkSettingsBase(WatermarkSettingKind kind, QObject* parent = nullptr);

    WatermarkSettingKind kind() const { return m_kind; }
    const QString& settingKey() const { return m_settingKey; }

    void setPropertyChanged(PropertyChanged callback) { m_propertyChanged = std::move(callback); }
    // Calls `propertyChanged` with the name, when one is set.
    void report(const QString& name) const;

    // Reads this kind's stored record and applies it, or the kind's defaults.
    virtual void load();
    // Stores this kind's record (reads the live values).
    virtual void save() const;
    // The unturned watermark, of a floating-point size; none when there is nothing to draw.
    virtual std::optional<WatermarkPicture> watermarkPicture(
        const JoinImagesSettings& settings) const;
    // The unturned watermark on an image of its size rounded up to whole pixels; a null image
    // when there is none. `scale` is not used.
    QImage watermarkImage(const JoinImagesSettings& settings, double scale) const;
    // What drawWatermarkTiles() needs, taken from the live values; none when nothing would be
    // drawn.
    virtual std::optional<WatermarkTiles> watermarkTiles(const JoinImagesSettings& settings) const;

private:
    PropertyChanged m_propertyChanged;
    WatermarkSettingKind m_kind;
    QString m_settingKey;
};

// No watermark.
class JoinImagesWatermarkSettingsWithNone : public JoinImagesWatermarkSettingsBase {
    Q_OBJECT

public:
    explicit JoinImagesWatermarkSettingsWithNone(
        WatermarkSettingKind kind = WatermarkSettingKind::none, QObject* parent = nullptr)
        : JoinImagesWatermarkSettingsBase(kind, parent) {}
};

}  // namespace orvane
