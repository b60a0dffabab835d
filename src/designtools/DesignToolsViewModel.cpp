/*
 * The design tools window's tool view model; refresh only stamps the last-update time.
 */
#include "designtools/DesignToolsViewModel.h"

namespace orvane {

DesignToolsViewModel::DesignToolsViewModel(QObject* parent)
    : BaseToolViewModel(ToolKind::designTools, parent) {}

void DesignToolsViewModel::refresh() {
    setLastUpdateTime(QDateTime::currentDateTime());
}

}  // namespace orvane
