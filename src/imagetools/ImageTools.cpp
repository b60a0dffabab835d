#include "imagetools/ImageTools.h"

#include "app/AppDelegate.h"

namespace orvane {

void installImageTools(AppDelegate&) {}

}  // namespace orvane
