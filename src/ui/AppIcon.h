#pragma once

#include <QIcon>

namespace orvane {

// The application's own icon, drawn from its scalable picture at the sizes window managers and
// task bars ask for. GUI thread, after the application object exists.
QIcon applicationIcon();

}  // namespace orvane
