/*
 * Makes a fresh random UUID and returns it as upper-case text without braces, using Qt's
 * generator.
 */
#include "imagetools/ExportJobFiles.h"

#include <QUuid>

namespace orvane::exportjob {

std::string newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace orvane::exportjob
