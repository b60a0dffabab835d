#pragma once

#include <filesystem>
#include <string>

#include <QString>

namespace orvane::platform {

// The folder as Qt and the web engine take it, as text: its own name when that comes back from text
// as the same bytes; else (a name with bytes that are no UTF-8, which would come back as others)
// this process's descriptor of it, kept open for the rest of the run, which names the same folder
// in plain characters. Empty when such a folder cannot be opened.
QString folderAsText(const std::filesystem::path& folder);

// For the start, before any other thread runs: when the data folder's name is no text, names it
// in XDG_DATA_HOME (which then means what it meant), so that DataFolderAsText later only changes
// the variable's value, a change other threads reading the environment may meet safely.
void nameDataFolder();

// For the start, before the Qt application is made, where the user's folders have names that are
// no text. Qt would keep the shaders it compiles for drawing with OpenGL in a folder of another
// name beside the user's caches folder (the name as it comes back from text): it is told to keep
// none. Its own settings (where the file panels were last) go to the user's config folder named
// as folderAsText does, made if it is not there; where that cannot be had, nowhere. The
// environment variables that name the folders are left as they are, as the processes the program
// starts (a web browser among them) take them on.
void keepQtFilesInTheUsersFolders();

// While it lives, Qt's data folder is the user's one named as folderAsText does, where its name is
// no text; for the making of what Qt writes below that folder at once (a web engine profile).
class DataFolderAsText {
public:
    DataFolderAsText();
    ~DataFolderAsText();
    DataFolderAsText(const DataFolderAsText&) = delete;
    DataFolderAsText& operator=(const DataFolderAsText&) = delete;

private:
    std::string m_restore;
};

}  // namespace orvane::platform
