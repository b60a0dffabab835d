#pragma once

#include <QLayout>
#include <QList>

#include "ui/WrappingLanes.h"

namespace orvane {

// A layout that puts its children side by side in lanes and starts a new lane when the next child
// no longer fits the width; addNewLine() forces a break. Its height follows from the width.
// Children are measured at their size hints. Owns its items. Main thread.
class WrappingHStack : public QLayout {
    Q_OBJECT

public:
    using Spacing = wrapping::Spacing;
    using Alignment = wrapping::Alignment;

    explicit WrappingHStack(QWidget* parent = nullptr, Alignment alignment = Alignment::center,
                            Spacing spacing = Spacing::constant(8), double lineSpacing = 0);
    ~WrappingHStack() override;

    // The marker of a lane break.
    void addNewLine();

    Alignment laneAlignment() const { return m_alignment; }
    Spacing itemSpacing() const { return m_spacing; }
    double lineSpacing() const { return m_lineSpacing; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // The visible items (hidden widgets take no room) and their measurement.
    std::vector<wrapping::Item> measure(QList<QLayoutItem*>& visible) const;
    wrapping::Placement placeIn(int width, QList<QLayoutItem*>& visible) const;

    QList<QLayoutItem*> m_items;
    Alignment m_alignment;
    Spacing m_spacing;
    double m_lineSpacing;
};

}  // namespace orvane
