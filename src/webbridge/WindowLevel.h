#pragma once

// The window levels (setWindowFloating) live with the interface code, which keeps the
// application's windows and dialogs above one that floats.
#include "ui/WindowStacking.h"
