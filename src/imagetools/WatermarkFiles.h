#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "platform/StandardPaths.h"

// The small file operations of the watermark picture folder. They keep no state and run on the
// caller's thread; failures print one line on standard output and never raise.
namespace orvane::watermarkfiles {

// "Watermarks" in the application's own configuration folder (not made here).
QString defaultFolder();

// Makes the folder with any missing parents, each owner-only (0700) whatever the umask; an
// existing folder of the user's own that nobody else may change is success, and is closed to
// others. The folder it lies in must be the user's, one nobody else may change, and the folder
// itself no link: otherwise nothing is made or changed, and `refusal` names the folder that stood
// in the way and why. Prints "Failed to create directory." on failure.
bool createDirectory(const QString& path, platform::FolderRefusal* refusal = nullptr);

// Every entry below the folder, recursively, in enumeration order, as paths relative to it
// (hidden entries included, links not followed); none when the folder cannot be enumerated.
std::optional<QStringList> listFiles(const QString& path);

// Copies a file; an existing destination is never replaced. False, with "Failed to copy file."
// printed, when nothing was copied.
bool copyFile(const QString& source, const QString& destination);

// Deletes a file, or a folder with its contents. Prints "Failed to remove file.".
void removeFile(const QString& path);

}  // namespace orvane::watermarkfiles
