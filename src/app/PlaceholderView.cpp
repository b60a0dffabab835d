/*
 * Lays out a bold, centred title above a localized line formatted with that title, between two
 * stretches, so both sit in the vertical middle of a view at least 368 by 200.
 */
#include "app/PlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/Localization.h"

namespace orvane {

PlaceholderView::PlaceholderView(const QString& title, QWidget* parent) : QWidget(parent) {
    setMinimumSize(368, 200);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    const auto line = platform::localizedFormat("Shell.Placeholder", {title.toStdString()});
    auto* text = new QLabel(QString::fromStdString(line), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch();
}

}  // namespace orvane
