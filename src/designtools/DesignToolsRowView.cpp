/*
 * Builds a row widget from a DesignToolsRow: the optional title label, one horizontal strip per
 * line whose slots become buttons or mouse-transparent blanks, and a stretching filler. The slot
 * widgets are kept per line so that buttonAt can find a button by position; a blank gives null
 * there because the qobject_cast fails.
 */
#include "designtools/DesignToolsRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "designtools/DesignToolsButton.h"
#include "designtools/FillerView.h"
#include "platform/Localization.h"
#include "ui/Fonts.h"
#include "ui/Metrics.h"
#include "ui/ToolTipView.h"

namespace orvane {

namespace {

// A blank of the given size that shows nothing and lets every click through.
QWidget* blank(int side, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setFixedSize(side, side);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QWidget* slotWidget(HomeViewModel& root, const DesignToolsSlot& slot, QWidget* parent) {
    switch (slot.kind) {
        case DesignToolsSlot::Kind::button:
            return new DesignToolsButton(root, slot.key, slot.leftClick, slot.rightClick, parent);
        case DesignToolsSlot::Kind::hiddenButton:
            return blank(DesignToolsButton::side, parent);
        case DesignToolsSlot::Kind::emptySlot:
            // An empty slot is its 20-point square plus padding on both sides, so a padding of 6
            // gives 32, the same side as a button.
            return blank(20 + 2 * slot.padding, parent);
    }
    // Reached only with a kind outside the enum; it falls back to a button-sized blank.
    return blank(DesignToolsButton::side, parent);
}

}  // namespace

DesignToolsRowView::DesignToolsRowView(HomeViewModel& root, const DesignToolsRow& row,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    // A fixed width keeps the row at its content's width inside a band; the height follows the
    // preferred size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    if (row.titleKey) {
        const auto text = QString::fromStdString(platform::localized(*row.titleKey));
        m_title = new QLabel(text, this);
        m_title->setFont(fonts::labelFont());
        m_title->setWordWrap(false);
        const int inset = int(metrics::smallPadding);
        m_title->setContentsMargins(inset, inset, inset, inset);
        // With no wrapping and a fixed width, a longer title is clipped, so the tooltip carries
        // the full text.
        m_title->setFixedWidth(titleWidth);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ToolTipView::attach(*m_title, text);
        column->addWidget(m_title, 0, Qt::AlignLeft);
    }

    for (const auto& line : row.lines) {
        auto* strip = new QWidget(this);
        auto* layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        std::vector<QWidget*> cells;
        for (const auto& slot : line) {
            QWidget* widget = slotWidget(root, slot, strip);
            layout->addWidget(widget, 0, Qt::AlignVCenter);
            cells.push_back(widget);
        }
        column->addWidget(strip, 0, Qt::AlignLeft);
        // Each line's cells are kept in slot order, which matches the indices buttonAt takes.
        m_lines.push_back(std::move(cells));
    }

    if (row.endsWithFiller) {
        m_filler = new FillerView(this);
        // A stretch of 1 lets the filler take the height that is left when the band makes the row
        // taller.
        column->addWidget(m_filler, 1);
    }
}

DesignToolsButton* DesignToolsRowView::buttonAt(std::size_t line, std::size_t index) const {
    if (line >= m_lines.size() || index >= m_lines[line].size()) {
        return nullptr;
    }
    return qobject_cast<DesignToolsButton*>(m_lines[line][index]);
}

}  // namespace orvane
