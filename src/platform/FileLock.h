#pragma once

#include <filesystem>
#include <vector>

namespace orvane::platform {

enum class LockState { held, heldElsewhere, unavailable };

// Opens and locks a lock file without waiting, never through a link; not inherited by the programs
// this one starts, which could otherwise keep the lock alive. A file this process already holds
// by one of the given descriptors (two folders given as one) is held: fd is another descriptor of
// that one, which holds the lock as long. When it is unavailable (a folder or a link at the name,
// a folder that cannot be written), errno says why.
LockState lockFile(const std::filesystem::path& path, int& fd, const std::vector<int>& held = {});
// The same for the lock file of that name in the folder that was opened (a relative name is taken
// in it, whatever becomes of the folder's path meanwhile).
LockState lockFileAt(int folder, const std::filesystem::path& name, int& fd,
                     const std::vector<int>& held = {});

}  // namespace orvane::platform
