#pragma once

#include <QFont>

// The shared fonts: the application font at regular weight, sized in device-independent pixels.
// Made on first use (needs the application object); main thread.
namespace orvane::fonts {

const QFont& titleBarFont();
const QFont& labelFont();
const QFont& loadingFont();
const QFont& textFieldFont();

}  // namespace orvane::fonts
