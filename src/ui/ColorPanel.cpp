#include "ui/ColorPanel.h"

#include <QColorDialog>
#include <utility>

#include "ui/WindowStacking.h"

namespace orvane {

ColorPanel& ColorPanel::shared() {
    static ColorPanel* const panel = new ColorPanel;
    return *panel;
}

ColorPanel::ColorPanel(QObject* parent) : QObject(parent), m_cp(new QColorDialog) {
    // No alpha: the colours end in a JPEG image, which has no transparency.
    m_cp->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_cp->setModal(false);
    // Every intermediate colour, not only the one the user lets go on.
    connect(m_cp, &QColorDialog::currentColorChanged, this, &ColorPanel::colorDidChange);
}

ColorPanel::~ColorPanel() {
    delete m_cp;
}

void ColorPanel::setSelectionChanged(std::function<void(const QColor&)> receiver) {
    m_selectionChanged = std::move(receiver);
}

void ColorPanel::open() {
    m_cp->close();
    // Above a pinned window of the application, like every window it opens.
    keepAboveFloatingWindows(*m_cp);
    m_cp->show();
    m_cp->raise();
    m_cp->activateWindow();
}

void ColorPanel::colorDidChange(const QColor& color) {
    if (m_selectionChanged) {
        m_selectionChanged(color);
    }
}

}  // namespace orvane
