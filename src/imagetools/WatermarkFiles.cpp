#include "imagetools/WatermarkFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/StandardPaths.h"

namespace orvane::watermarkfiles {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& text) {
    return fs::path(text.toStdString());
}

// These failures are for whoever runs the application from a terminal, not for the log.
void printLine(const char* message) {
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

QString defaultFolder() {
    return QString::fromStdString((platform::configDirectory() / "orvane" / "Watermarks").string());
}

bool createDirectory(const QString& path, platform::FolderRefusal* refusal) {
    // The folder it lies in is the program's own: nobody else may change what it holds. A folder
    // found in place that others may change is refused, as the settings folder is: what is in it
    // may be theirs.
    if (!platform::ensurePrivateFolder(toPath(path), refusal, platform::FolderUse::unchangeable)) {
        printLine("Failed to create directory.");
        return false;
    }
    return true;
}

std::optional<QStringList> listFiles(const QString& path) {
    const fs::path folder = toPath(path);
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    QStringList result;
    for (const fs::recursive_directory_iterator end; entries != end; entries.increment(error)) {
        if (error) {
            break;
        }
        result.append(
            QString::fromStdString(entries->path().lexically_relative(folder).generic_string()));
    }
    return result;
}

bool copyFile(const QString& source, const QString& destination) {
    std::error_code error;
    if (!fs::copy_file(toPath(source), toPath(destination), fs::copy_options::none, error) ||
        error) {
        printLine("Failed to copy file.");
        return false;
    }
    return true;
}

void removeFile(const QString& path) {
    std::error_code error;
    const fs::path target = toPath(path);
    if (!fs::exists(fs::symlink_status(target, error)) ||
        fs::remove_all(target, error) == static_cast<std::uintmax_t>(-1) || error) {
        printLine("Failed to remove file.");
    }
}

}  // namespace orvane::watermarkfiles
