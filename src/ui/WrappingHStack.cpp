/*
 * Lays out items in wrapping lanes by passing their size hints to wrapping::place and applying the
 * frames it returns. measure builds the visible items in step with the measured ones, so frames[i]
 * belongs to visible[i]. heightForWidth, sizeHint and setGeometry each measure and place again
 * from scratch; nothing is cached.
 */
#include "ui/WrappingHStack.h"

#include <QSpacerItem>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The break marker: takes no room of its own.
class NewLineItem : public QSpacerItem {
public:
    NewLineItem() : QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed) {}
};

}  // namespace

WrappingHStack::WrappingHStack(QWidget* parent, Alignment alignment, Spacing spacing,
                               double lineSpacing)
    : QLayout(parent), m_alignment(alignment), m_spacing(spacing), m_lineSpacing(lineSpacing) {
    // Zero margins unless a caller sets them, so the width given to wrapping::place is the
    // layout's own.
    setContentsMargins(0, 0, 0, 0);
}

WrappingHStack::~WrappingHStack() {
    // The layout owns its items, so each one is taken out and deleted here.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void WrappingHStack::addNewLine() {
    addItem(new NewLineItem);
}

void WrappingHStack::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* WrappingHStack::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingHStack::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrappingHStack::count() const {
    return static_cast<int>(m_items.size());
}

std::vector<wrapping::Item> WrappingHStack::measure(QList<QLayoutItem*>& visible) const {
    std::vector<wrapping::Item> items;
    for (QLayoutItem* item : m_items) {
        // This test comes before isEmpty because a QSpacerItem always reports empty, and a break
        // marker would otherwise be dropped like a hidden widget.
        if (dynamic_cast<NewLineItem*>(item)) {
            visible.append(item);
            items.push_back(wrapping::Item::newLine());
        } else if (!item->isEmpty()) {
            visible.append(item);
            items.push_back(wrapping::Item::view(QSizeF(item->sizeHint())));
        }
    }
    return items;
}

wrapping::Placement WrappingHStack::placeIn(int width, QList<QLayoutItem*>& visible) const {
    return wrapping::place(measure(visible), width, m_alignment, m_spacing, m_lineSpacing);
}

QSize WrappingHStack::minimumSize() const {
    // Only the widest child's minimum is used, since any narrower width would push a child past
    // the edge. The height is just the margins, because the real height follows from the width.
    int widest = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            widest = std::max(widest, item->minimumSize().width());
        }
    }
    const QMargins margins = contentsMargins();
    return QSize(widest + margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingHStack::sizeHint() const {
    // Everything on one lane, when the room is there.
    int width = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            // Rounded up, and counted after every child, so the summed gaps are never narrower
            // than the placement's. Break markers are spacers and count as empty.
            width += item->sizeHint().width() + static_cast<int>(std::ceil(m_spacing.value));
        }
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

Qt::Orientations WrappingHStack::expandingDirections() const {
    return Qt::Horizontal;
}

bool WrappingHStack::hasHeightForWidth() const {
    return true;
}

int WrappingHStack::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QList<QLayoutItem*> visible;
    const auto placement = placeIn(width - margins.left() - margins.right(), visible);
    // Rounded up so that a fractional lane height is not cut off.
    return static_cast<int>(std::ceil(placement.height)) + margins.top() + margins.bottom();
}

void WrappingHStack::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> visible;
    const auto placement = placeIn(area.width(), visible);
    // Frames are relative to the area, so each is moved by the area's top-left and then rounded by
    // toRect.
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const QRectF frame =
            placement.frames[static_cast<std::size_t>(i)].translated(area.topLeft());
        visible[i]->setGeometry(frame.toRect());
    }
}

}  // namespace orvane
