/*
 * Formats a fresh random Qt UUID as upper-case text without braces.
 */
#include "platform/Uuid.h"

#include <QUuid>

namespace orvane::platform {

std::string newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace orvane::platform
