#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QObject>
#include <QString>

#include "imagetools/JoinSettingsRecords.h"
#include "imagetools/WatermarkSettingKind.h"

namespace orvane {

// The user-editable appearance of a joined image (page width, columns, margins, header, footer,
// blank cells, background, watermark kind), the bounds and formats of the page's controls, and
// the column and row figures that the layout copies back for them.
//
// Owned by JoinImagesSettings, which wires `propertyChanged` to its own dispatcher. Every setter
// of a reported property stores the value, emits its change signal when the value differs, and
// then calls `propertyChanged` with the property's name even when the value was unchanged (the
// owner recomposes the preview on every write). The plain properties report nothing. The bounds
// are for the controls; this class does not enforce them. GUI thread.
class JoinImagesUiSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(int horizontalCountMaximum READ horizontalCountMaximum WRITE
                   setHorizontalCountMaximum NOTIFY horizontalCountMaximumChanged)
    Q_PROPERTY(int horizontalCountMinimum READ horizontalCountMinimum WRITE
                   setHorizontalCountMinimum NOTIFY horizontalCountMinimumChanged)
    Q_PROPERTY(int horizontalCountValid READ horizontalCountValid WRITE setHorizontalCountValid
                   NOTIFY horizontalCountValidChanged)
    Q_PROPERTY(
        int verticalCount READ verticalCount WRITE setVerticalCount NOTIFY verticalCountChanged)
    Q_PROPERTY(int itemsCount READ itemsCount WRITE setItemsCount NOTIFY itemsCountChanged)
    Q_PROPERTY(int spinValue READ spinValue WRITE setSpinValue NOTIFY spinValueChanged)
    Q_PROPERTY(int imageWidthMaximum READ imageWidthMaximum CONSTANT)
    Q_PROPERTY(int imageWidthMinimum READ imageWidthMinimum CONSTANT)
    Q_PROPERTY(int imageWidthInterval READ imageWidthInterval CONSTANT)
    Q_PROPERTY(QString imageWidthStringFormat READ imageWidthStringFormat CONSTANT)
    Q_PROPERTY(int horizontalCountInterval READ horizontalCountInterval CONSTANT)
    Q_PROPERTY(QString horizontalCountStringFormat READ horizontalCountStringFormat CONSTANT)
    Q_PROPERTY(int marginValueMaximum READ marginValueMaximum CONSTANT)
    Q_PROPERTY(int marginValueMinimum READ marginValueMinimum CONSTANT)
    Q_PROPERTY(int marginValueInterval READ marginValueInterval CONSTANT)
    Q_PROPERTY(QString marginValueStringFormat READ marginValueStringFormat CONSTANT)
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int horizontalCount READ horizontalCount WRITE setHorizontalCount NOTIFY
                   horizontalCountChanged)
    Q_PROPERTY(
        bool includeHeader READ includeHeader WRITE setIncludeHeader NOTIFY includeHeaderChanged)
    Q_PROPERTY(
        bool includeFooter READ includeFooter WRITE setIncludeFooter NOTIFY includeFooterChanged)
    Q_PROPERTY(
        bool fillWithBlank READ fillWithBlank WRITE setFillWithBlank NOTIFY fillWithBlankChanged)
    Q_PROPERTY(int outerMarginValue READ outerMarginValue WRITE setOuterMarginValue NOTIFY
                   outerMarginValueChanged)
    Q_PROPERTY(int innerMarginValue READ innerMarginValue WRITE setInnerMarginValue NOTIFY
                   innerMarginValueChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)

public:
    using PropertyChanged = std::function<void(const QString& name)>;

    // Applies the record, or the defaults without one, before any callback can be set.
    explicit JoinImagesUiSettings(const std::optional<UiSettings>& record = std::nullopt,
                                  QObject* parent = nullptr);

    // Copies a record's values, each number brought inside its control's bounds (columns inside
    // 1 to imageWidthMaximum()), or the defaults (header, footer and blank cells on, width 1200,
    // one column, margins 3, text watermark), and the stored background colour (black when none).
    void apply(const std::optional<UiSettings>& record);

    void setPropertyChanged(PropertyChanged callback) { m_propertyChanged = std::move(callback); }

    int horizontalCountMaximum() const { return m_horizontalCountMaximum; }
    int horizontalCountMinimum() const { return m_horizontalCountMinimum; }
    int horizontalCountValid() const { return m_horizontalCountValid; }
    int verticalCount() const { return m_verticalCount; }
    int itemsCount() const { return m_itemsCount; }
    int spinValue() const { return m_spinValue; }
    int imageWidthMaximum() const { return 5000; }
    int imageWidthMinimum() const { return 350; }
    int imageWidthInterval() const { return 1; }
    QString imageWidthStringFormat() const { return QStringLiteral("{0:0}"); }
    int horizontalCountInterval() const { return 1; }
    QString horizontalCountStringFormat() const { return QStringLiteral("{0:0}"); }
    int marginValueMaximum() const { return 10; }
    int marginValueMinimum() const { return 0; }
    int marginValueInterval() const { return 1; }
    QString marginValueStringFormat() const { return QStringLiteral("{0:0}"); }
    int imageWidth() const { return m_imageWidth; }
    int horizontalCount() const { return m_horizontalCount; }
    bool includeHeader() const { return m_includeHeader; }
    bool includeFooter() const { return m_includeFooter; }
    bool fillWithBlank() const { return m_fillWithBlank; }
    int outerMarginValue() const { return m_outerMarginValue; }
    int innerMarginValue() const { return m_innerMarginValue; }
    const QColor& background() const { return m_background; }
    std::optional<WatermarkSettingKind> selectedWatermarkKind() const {
        return m_selectedWatermarkKind;
    }

    // Plain: no name reported.
    void setHorizontalCountMaximum(int value);
    void setHorizontalCountMinimum(int value);
    void setHorizontalCountValid(int value);
    void setVerticalCount(int value);
    void setItemsCount(int value);
    void setSpinValue(int value);
    void setSelectedWatermarkKind(std::optional<WatermarkSettingKind> value);

    // Reported under their own names.
    void setImageWidth(int value);
    void setHorizontalCount(int value);
    void setIncludeHeader(bool value);
    void setIncludeFooter(bool value);
    void setFillWithBlank(bool value);
    void setOuterMarginValue(int value);
    void setInnerMarginValue(int value);
    void setBackground(const QColor& value);

    // Calls `propertyChanged` with the name, when one is set.
    void report(const QString& name) const;

signals:
    void horizontalCountMaximumChanged(int value);
    void horizontalCountMinimumChanged(int value);
    void horizontalCountValidChanged(int value);
    void verticalCountChanged(int value);
    void itemsCountChanged(int value);
    void spinValueChanged(int value);
    void imageWidthChanged(int value);
    void horizontalCountChanged(int value);
    void includeHeaderChanged(bool value);
    void includeFooterChanged(bool value);
    void fillWithBlankChanged(bool value);
    void outerMarginValueChanged(int value);
    void innerMarginValueChanged(int value);
    void backgroundChanged(const QColor& value);
    void selectedWatermarkKindChanged();

private:
    int m_horizontalCountMaximum = 0;
    int m_horizontalCountMinimum = 0;
    int m_horizontalCountValid = 0;
    int m_verticalCount = 0;
    int m_itemsCount = 0;
    int m_spinValue = 0;
    int m_imageWidth = 0;
    int m_horizontalCount = 0;
    bool m_includeHeader = true;
    bool m_includeFooter = true;
    bool m_fillWithBlank = true;
    int m_outerMarginValue = 0;
    int m_innerMarginValue = 0;
    QColor m_background = QColor(Qt::blue);
    std::optional<WatermarkSettingKind> m_selectedWatermarkKind;
    PropertyChanged m_propertyChanged;
};

}  // namespace orvane
