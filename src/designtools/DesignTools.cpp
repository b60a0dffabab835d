#include "designtools/DesignTools.h"

#include "app/AppDelegate.h"

namespace orvane {

void installDesignTools(AppDelegate&) {}

}  // namespace orvane
