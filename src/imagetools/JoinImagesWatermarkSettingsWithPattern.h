#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include "imagetools/JoinImagesWatermarkSettingsWithImage.h"

namespace orvane {

// The text watermark: the text, its font, size, fill and border colours and border width, tiled
// with the picture kind's opacity, rotation, margin and size (its picture list stays unused).
// Reported names: "watermarkText", "fontSize", "borderWidth", "fontColor", "borderColor",
// "selectFont" (also after `selectFontIndex` picks an entry of `fonts`); `fonts` reports nothing.
class JoinImagesWatermarkSettingsWithPattern : public JoinImagesWatermarkSettingsWithImage {
    Q_OBJECT
    Q_PROPERTY(
        QString watermarkText READ watermarkText WRITE setWatermarkText NOTIFY watermarkTextChanged)
    Q_PROPERTY(QString fontColorKey READ fontColorKey CONSTANT)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor NOTIFY fontColorChanged)
    Q_PROPERTY(QString borderColorKey READ borderColorKey CONSTANT)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(QStringList fonts READ fonts WRITE setFonts NOTIFY fontsChanged)
    Q_PROPERTY(int selectFontIndex READ selectFontIndex WRITE setSelectFontIndex NOTIFY
                   selectFontIndexChanged)
    Q_PROPERTY(QString selectFont READ selectFont WRITE setSelectFont NOTIFY selectFontChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QString fontSizeStringFormat READ fontSizeStringFormat CONSTANT)
    Q_PROPERTY(int fontSizeInterval READ fontSizeInterval CONSTANT)
    Q_PROPERTY(int maximumFontSize READ maximumFontSize CONSTANT)
    Q_PROPERTY(int minimumFontSize READ minimumFontSize CONSTANT)
    Q_PROPERTY(QString borderWidthStringFormat READ borderWidthStringFormat CONSTANT)
    Q_PROPERTY(int borderWithInterval READ borderWithInterval CONSTANT)
    Q_PROPERTY(int maximumBorderWidth READ maximumBorderWidth CONSTANT)
    Q_PROPERTY(int minimumBorderWidth READ minimumBorderWidth CONSTANT)

public:
    explicit JoinImagesWatermarkSettingsWithPattern(
        WatermarkSettingKind kind = WatermarkSettingKind::pattern, QObject* parent = nullptr);

    const QString& watermarkText() const { return m_watermarkText; }
    QString fontColorKey() const;
    const QColor& fontColor() const { return m_fontColor; }
    QString borderColorKey() const;
    const QColor& borderColor() const { return m_borderColor; }
    const QStringList& fonts() const { return m_fonts; }
    int selectFontIndex() const { return m_selectFontIndex; }
    const QString& selectFont() const { return m_selectFont; }
    int fontSize() const { return m_fontSize; }
    int borderWidth() const { return m_borderWidth; }
    QString fontSizeStringFormat() const { return QStringLiteral("{0:0}"); }
    int fontSizeInterval() const { return 1; }
    int maximumFontSize() const { return 999; }
    int minimumFontSize() const { return 8; }
    QString borderWidthStringFormat() const { return QStringLiteral("{0:0}"); }
    int borderWithInterval() const { return 1; }
    int maximumBorderWidth() const { return 96; }
    int minimumBorderWidth() const { return 0; }

    void setWatermarkText(const QString& value);
    void setFontColor(const QColor& value);
    void setBorderColor(const QColor& value);
    void setFonts(const QStringList& value);
    // Stores the index, then selects that entry of `fonts` as `selectFont` (reported as
    // "selectFont"); an index outside `fonts` changes only the index.
    void setSelectFontIndex(int value);
    void setSelectFont(const QString& value);
    void setFontSize(int value);
    void setBorderWidth(int value);

    // Takes the stored colours and the record's values, lists the installed font families and
    // selects the record's font, or the first family when it is not installed.
    void apply(const ImagesWatermarkSettingsWithPattern& record);
    // The record of the live values, with a fresh id.
    ImagesWatermarkSettingsWithPattern currentRecordWithPattern() const;

    void load() override;
    // Stores both colour descriptions, then the record.
    void save() const override;
    // The text with the join's inner margin of free space around it.
    std::optional<WatermarkPicture> watermarkPicture(
        const JoinImagesSettings& settings) const override;

signals:
    void watermarkTextChanged(const QString& value);
    void fontColorChanged(const QColor& value);
    void borderColorChanged(const QColor& value);
    void fontsChanged(const QStringList& value);
    void selectFontIndexChanged(int value);
    void selectFontChanged(const QString& value);
    void fontSizeChanged(int value);
    void borderWidthChanged(int value);

private:
    QString m_watermarkText;
    QColor m_fontColor = QColor(Qt::blue);
    QColor m_borderColor = QColor(Qt::blue);
    QStringList m_fonts;
    int m_selectFontIndex = 0;
    QString m_selectFont = QStringLiteral("..SFCompactRounded-Regular");
    int m_fontSize = 40;
    int m_borderWidth = 1;
};

}  // namespace orvane
