#include <acl/libacl.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/StandardPaths.h"

namespace paths = orvane::platform;

namespace {

// Moves the caches folder for one test.
class CacheHome {
public:
    CacheHome() {
        m_previous = std::getenv("XDG_CACHE_HOME");
        ::setenv("XDG_CACHE_HOME", m_folder.path().toUtf8().constData(), 1);
    }
    ~CacheHome() { ::setenv("XDG_CACHE_HOME", m_previous.c_str(), 1); }
    std::filesystem::path path() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    std::string m_previous;
};

TEST(StandardPaths, EnvironmentMovesEveryFolder) {
    CacheHome cache;
    EXPECT_EQ(paths::cachesDirectory(), cache.path());
    EXPECT_EQ(paths::configDirectory(), std::filesystem::path(std::getenv("XDG_CONFIG_HOME")));
    EXPECT_EQ(paths::homeDirectory(), std::filesystem::path(std::getenv("HOME")));
    EXPECT_EQ(paths::temporaryDirectory().parent_path().parent_path(), cache.path());
}

TEST(StandardPaths, TemporaryDirectoryIsPrivate) {
    CacheHome cache;
    const auto folder = paths::temporaryDirectory();
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_NE(folder.parent_path(), std::filesystem::path("/tmp"));
}

TEST(StandardPaths, TemporaryDirectoryNeverFollowsALink) {
    CacheHome cache;
    QTemporaryDir elsewhere;
    const auto wanted = cache.path() / "orvane" / "tmp";
    std::filesystem::create_directories(wanted.parent_path());
    std::filesystem::create_directory_symlink(elsewhere.path().toStdString(), wanted);

    const auto folder = paths::temporaryDirectory();
    EXPECT_NE(folder, wanted);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A private temporary folder of the test's own, a file elsewhere, and a link in the folder to
// where that file lies.
class TemporaryFolderTest : public ::testing::Test {
protected:
    TemporaryFolderTest() {
        touch(outside);
        std::filesystem::create_directory_symlink(elsewhere.path().toStdString(),
                                                  temporary / "link");
    }

    CacheHome cache;
    const std::filesystem::path temporary = paths::temporaryDirectory();
    QTemporaryDir elsewhere;
    const std::filesystem::path outside =
        std::filesystem::path(elsewhere.path().toStdString()) / "keep.pdf";
};

TEST_F(TemporaryFolderTest, RemovesOnlyWhatLiesInsideTheTemporaryFolder) {
    namespace fs = std::filesystem;
    touch(temporary / "a.pdf");
    touch(temporary / "job" / "1.png");

    paths::removeTemporaryPath(temporary / "a.pdf");
    paths::removeTemporaryPath(temporary / "job");
    // A link goes, what it leads to stays, also when the link is only on the way.
    paths::removeTemporaryPath(temporary / "link" / "keep.pdf");
    EXPECT_TRUE(fs::exists(outside));
    paths::removeTemporaryPath(temporary / "link");
    EXPECT_FALSE(fs::exists(temporary / "a.pdf"));
    EXPECT_FALSE(fs::exists(temporary / "job"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary / "link")));
    EXPECT_TRUE(fs::exists(outside));

    // Anything else stays.
    paths::removeTemporaryPath(outside);
    paths::removeTemporaryPath(temporary / ".." / "tmp" / ".." / ".." / "orvane");
    paths::removeTemporaryPath(temporary);
    paths::removeTemporaryPath("relative.pdf");
    paths::removeTemporaryPath(temporary / "missing.pdf");
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_directory(temporary));
}

TEST_F(TemporaryFolderTest, LeftoversOfEarlierRunsAreRemovedButTheKeptPaths) {
    namespace fs = std::filesystem;
    touch(temporary / "3F2504E0-4F89-11D3-9A0C-0305E82C3301.pdf");
    touch(temporary / "preview-a1b2c3" / "1.png");
    touch(temporary / ".hidden");
    touch(temporary / "orvane" / "instance");
    touch(temporary / "orvane" / "other");

    paths::removeTemporaryLeftovers({temporary / "orvane" / "instance"});

    // The link went; what it led to stays.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
        left.push_back(fs::relative(entry.path(), temporary));
    }
    EXPECT_EQ(left, (std::vector<fs::path>{"orvane", "orvane/instance"}));
    EXPECT_TRUE(fs::exists(outside));

    paths::removeTemporaryLeftovers();
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_TRUE(fs::is_directory(temporary));
}

namespace fs = std::filesystem;

// What a folder holds, as lstat sees it: every entry with its kind, mode and owner.
using Snapshot = std::map<fs::path, std::tuple<fs::file_type, unsigned, uid_t>>;

Snapshot snapshot(const fs::path& folder) {
    Snapshot result;
    const auto add = [&](const fs::path& path) {
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        result[fs::relative(path, folder)] = {fs::symlink_status(path).type(),
                                              unsigned(info.st_mode & 07777), info.st_uid};
    };
    add(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        add(entry.path());
    }
    return result;
}

// Someone's files the clean-up must never reach: loose folders, a "tmp" among them.
fs::path makeVictim(const fs::path& folder) {
    touch(folder / "a.txt");
    touch(folder / "Documents" / "b.txt");
    touch(folder / "tmp" / "c.txt");
    for (const auto& sub : {folder, folder / "Documents", folder / "tmp"}) {
        ::chmod(sub.c_str(), 0755);
    }
    return folder;
}

constexpr uid_t kOtherUser = 65534;

struct Hostile {
    const char* name;
    // Lays the trap in the caches folder; answers the folders to watch besides the victim's.
    std::function<std::vector<fs::path>(const fs::path& caches, const fs::path& victim)> arrange;
    // Whether a private folder can still be had.
    bool available;
    bool needsRoot = false;
};

// What a folder holds, by name.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The name of the file that marks a fresh folder as this program's.
constexpr const char* kFreshMarker = ".orvane-fresh";

// What an emptied temporary folder still holds: nothing, or in a fresh folder, its marker.
std::vector<std::string> ownEntries(const fs::path& temporary) {
    if (temporary.filename() == "tmp") {
        return {};
    }
    return {kFreshMarker};
}

// Links and foreign folders at each step of the way: whatever the temporary folder turns out to
// be, nothing outside it is removed or changed, and it is never one of them.
TEST(StandardPaths, HostileCacheFolders_NothingOutsideThePrivateFolderIsTouched) {
    const std::vector<Hostile> cases{
        {"orvane/tmp a link to the victim's folder",
         [](const fs::path& caches, const fs::path& victim) {
             fs::create_directory(caches / "orvane");
             ::chmod((caches / "orvane").c_str(), 0700);
             fs::create_directory_symlink(victim, caches / "orvane" / "tmp");
             return std::vector<fs::path>{};
         },
         true},
        {"orvane a link to a folder holding tmp",
         [](const fs::path& caches, const fs::path& victim) {
             fs::create_directory_symlink(victim, caches / "orvane");
             return std::vector<fs::path>{};
         },
         false},
        {"orvane/tmp a folder open to others",
         [](const fs::path& caches, const fs::path&) {
             touch(caches / "orvane" / "tmp" / "theirs.txt");
             ::chmod((caches / "orvane").c_str(), 0700);
             ::chmod((caches / "orvane" / "tmp").c_str(), 0777);
             return std::vector<fs::path>{caches / "orvane" / "tmp"};
         },
         true},
        {"orvane/tmp another user's private folder",
         [](const fs::path& caches, const fs::path&) {
             touch(caches / "orvane" / "tmp" / "theirs.txt");
             ::chmod((caches / "orvane").c_str(), 0700);
             ::chmod((caches / "orvane" / "tmp").c_str(), 0700);
             EXPECT_EQ(::lchown((caches / "orvane" / "tmp").c_str(), kOtherUser, kOtherUser), 0);
             return std::vector<fs::path>{caches / "orvane" / "tmp"};
         },
         true, true},
        {"orvane another user's folder holding tmp",
         [](const fs::path& caches, const fs::path&) {
             touch(caches / "orvane" / "tmp" / "theirs.txt");
             ::chmod((caches / "orvane").c_str(), 0700);
             ::chmod((caches / "orvane" / "tmp").c_str(), 0700);
             EXPECT_EQ(::lchown((caches / "orvane").c_str(), kOtherUser, kOtherUser), 0);
             return std::vector<fs::path>{caches / "orvane"};
         },
         false, true},
        {"orvane a folder anyone may change",
         [](const fs::path& caches, const fs::path&) {
             touch(caches / "orvane" / "tmp" / "theirs.txt");
             ::chmod((caches / "orvane").c_str(), 0777);
             ::chmod((caches / "orvane" / "tmp").c_str(), 0700);
             return std::vector<fs::path>{caches / "orvane"};
         },
         false},
        {"orvane/tmp and the fresh folder's name both links",
         [](const fs::path& caches, const fs::path& victim) {
             fs::create_directory(caches / "orvane");
             ::chmod((caches / "orvane").c_str(), 0700);
             fs::create_directory_symlink(victim, caches / "orvane" / "tmp");
             fs::create_directory_symlink(victim / "Documents", caches / "orvane" / "tmp-abcdef");
             return std::vector<fs::path>{};
         },
         true},
        {"a caches folder anyone may rename in",
         [](const fs::path& caches, const fs::path&) {
             ::chmod(caches.c_str(), 0777);
             return std::vector<fs::path>{};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::getuid() != 0) {
            continue;
        }
        CacheHome cache;
        QTemporaryDir victimFolder;
        const fs::path victim = makeVictim(victimFolder.path().toStdString());
        std::vector<fs::path> watched = c.arrange(cache.path(), victim);
        watched.push_back(victim);
        std::vector<Snapshot> before;
        for (const auto& folder : watched) {
            before.push_back(snapshot(folder));
        }

        const fs::path temporary = paths::temporaryDirectory();
        paths::removeTemporaryLeftovers();
        paths::removeTemporaryPath(temporary / "tmp" / "c.txt");
        paths::removeTemporaryPath(temporary / "Documents");

        for (std::size_t i = 0; i < watched.size(); ++i) {
            EXPECT_EQ(snapshot(watched[i]), before[i]) << watched[i];
        }
        EXPECT_EQ(!temporary.empty(), c.available) << temporary;
        if (!temporary.empty()) {
            EXPECT_EQ(temporary.parent_path(), cache.path() / "orvane");
            struct stat info {};
            ASSERT_EQ(::lstat(temporary.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(info.st_uid, ::getuid());
            EXPECT_EQ(entriesOf(temporary), ownEntries(temporary));
        }
    }
}

// Runs the step as another user when this test runs as root (for whom no folder is read-only);
// true when it succeeded.
bool runAsPlainUser(const fs::path& owned, const std::function<bool()>& step) {
    if (::geteuid() != 0) {
        return step();
    }
    for (const auto& entry : fs::recursive_directory_iterator(owned)) {
        ::lchown(entry.path().c_str(), kOtherUser, kOtherUser);
    }
    ::lchown(owned.c_str(), kOtherUser, kOtherUser);
    // Only the effective ids change, and back afterwards: a child forked from this process, which
    // has threads, could not safely run the step.
    if (::setegid(kOtherUser) != 0 || ::seteuid(kOtherUser) != 0) {
        return false;
    }
    const bool ok = step();
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
    return ok;
}

// Where no fresh folder can be made beside a taken "tmp" (read-only, full disk, quota), there is
// no temporary folder and nothing is removed.
TEST(StandardPaths, ReadOnlyParentOfALinkedTmp_NoTemporaryFolderAndNothingRemoved) {
    QTemporaryDir root;
    ::chmod(root.path().toUtf8().constData(), 0755);
    const fs::path caches = fs::path(root.path().toStdString()) / "cache";
    const fs::path victim = makeVictim(fs::path(root.path().toStdString()) / "victim");
    fs::create_directories(caches / "orvane");
    fs::create_directory_symlink(victim, caches / "orvane" / "tmp");
    const Snapshot before = snapshot(victim);
    const std::string previous = std::getenv("XDG_CACHE_HOME");

    const bool unavailable = runAsPlainUser(fs::path(root.path().toStdString()), [&] {
        ::chmod((caches / "orvane").c_str(), 0500);
        ::setenv("XDG_CACHE_HOME", caches.c_str(), 1);
        const bool none = paths::temporaryDirectory().empty();
        paths::removeTemporaryLeftovers();
        ::setenv("XDG_CACHE_HOME", previous.c_str(), 1);
        ::chmod((caches / "orvane").c_str(), 0700);
        return none;
    });
    EXPECT_TRUE(unavailable);
    Snapshot after = snapshot(victim);
    if (::getuid() == 0) {
        for (auto& [path, entry] : after) {
            EXPECT_EQ(std::get<2>(entry), kOtherUser) << path;
            std::get<2>(entry) = std::get<2>(before.at(path));
        }
    }
    EXPECT_EQ(after, before);
}

// A caches folder of the test's own whose application folder has "tmp" taken: a link elsewhere.
struct TakenTmp {
    TakenTmp() {
        fs::create_directory(application);
        ::chmod(application.c_str(), 0700);
        fs::create_directory_symlink(elsewhere.path().toStdString(), application / "tmp");
    }

    CacheHome cache;
    QTemporaryDir elsewhere;
    const fs::path application = cache.path() / "orvane";
};

// The fresh folder made while "tmp" is taken serves every later call and run, and goes once "tmp"
// can be had again.
TEST(StandardPaths, FreshFolderForATakenTmp_IsReusedThenRemoved) {
    const TakenTmp taken;
    const auto& application = taken.application;
    const auto fresh = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(application)) {
            if (entry.path().filename().string().rfind("tmp-", 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    };

    const auto first = paths::temporaryDirectory();
    touch(first / "job.pdf");
    paths::removeTemporaryLeftovers();
    EXPECT_EQ(paths::temporaryDirectory(), first);
    EXPECT_EQ(entriesOf(first), ownEntries(first));
    EXPECT_EQ(fresh(), std::vector<fs::path>{first});

    fs::remove(application / "tmp");
    touch(first / "job.pdf");
    EXPECT_EQ(paths::temporaryDirectory(), application / "tmp");
    paths::removeTemporaryLeftovers();
    EXPECT_TRUE(fresh().empty());
    EXPECT_TRUE(fs::is_directory(application / "tmp"));
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Folders beside a taken "tmp" with a fresh folder's name that this program did not make: never
// used, emptied or removed, while the program's own fresh folder is still reused and, once "tmp"
// can be had again, removed.
TEST(StandardPaths, FoldersThatOnlyLookFresh_AreNeverTakenNorEmptied) {
    struct Lookalike {
        const char* name;
        // Makes the folder, holding a file of its own.
        std::function<void(const fs::path& folder, const fs::path& elsewhere)> arrange;
        bool needsRoot = false;
    };
    const std::vector<Lookalike> lookalikes{
        {"tmp-notes1",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             std::ofstream(folder / "n.txt") << "my notes";
         }},
        {"tmp-linked",
         [](const fs::path& folder, const fs::path& elsewhere) {
             fs::create_directory(folder);
             std::ofstream(folder / "n.txt") << "my notes";
             std::ofstream(elsewhere / "marker") << "";
             fs::create_symlink(elsewhere / "marker", folder / kFreshMarker);
         }},
        {"tmp-folder",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             std::ofstream(folder / "n.txt") << "my notes";
             fs::create_directory(folder / kFreshMarker);
         }},
        {"tmp-theirs",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             std::ofstream(folder / "n.txt") << "their notes";
             std::ofstream(folder / kFreshMarker) << "";
             EXPECT_EQ(::lchown((folder / kFreshMarker).c_str(), kOtherUser, kOtherUser), 0);
         },
         true},
        {"tmp-others",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             std::ofstream(folder / "n.txt") << "their notes";
             std::ofstream(folder / kFreshMarker) << "";
             for (const auto& path : {folder / kFreshMarker, folder / "n.txt", folder}) {
                 EXPECT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0);
             }
         },
         true},
    };
    const TakenTmp taken;
    const auto& application = taken.application;
    std::vector<fs::path> watched;
    for (const auto& lookalike : lookalikes) {
        if (lookalike.needsRoot && ::getuid() != 0) {
            continue;
        }
        const auto folder = application / lookalike.name;
        lookalike.arrange(folder, taken.elsewhere.path().toStdString());
        ::chmod(folder.c_str(), 0700);
        watched.push_back(folder);
    }
    const auto snapshots = [&] {
        std::vector<std::pair<Snapshot, std::string>> result;
        for (const auto& folder : watched) {
            result.emplace_back(snapshot(folder), readText(folder / "n.txt"));
        }
        return result;
    };
    const auto before = snapshots();

    // Starts while "tmp" is taken: a fresh folder of the program's own serves every one.
    const auto first = paths::temporaryDirectory();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.parent_path(), application);
    EXPECT_EQ(std::find(watched.begin(), watched.end(), first), watched.end()) << first;
    for (int start = 0; start < 2; ++start) {
        touch(first / "job.pdf");
        paths::removeTemporaryLeftovers();
        EXPECT_EQ(paths::temporaryDirectory(), first);
        EXPECT_EQ(entriesOf(first), ownEntries(first));
    }
    EXPECT_EQ(snapshots(), before);

    // "tmp" again: the program's fresh folder goes, the others stay as they were.
    fs::remove(application / "tmp");
    EXPECT_EQ(paths::temporaryDirectory(), application / "tmp");
    paths::removeTemporaryLeftovers();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(snapshots(), before);
}

TEST(StandardPaths, InsideFolderJudgesResolvedPaths) {
    const struct {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"/c/Watermarks", "/c/Watermarks/a.png", true},
        {"/c/Watermarks/", "/c/Watermarks/sub/b.png", true},
        {"/c/Watermarks", "/c/Watermarks", false},
        {"/c/Watermarks", "/c/Watermarks/../settings.json", false},
        {"/c/Watermarks", "/c/Watermarks/sub/../../x", false},
        {"/c/Watermarks", "/c/WatermarksOther/a.png", false},
        {"/c/Watermarks", "a.png", false},
        {"/c/tmp", "/c/tmp/a.pdf", true},
        {"/c/tmp/", "/c/tmp/job/1.png", true},
        {"/c/tmp", "/c/tmp", false},
        {"/c/tmp", "/c/tmp/.", false},
        {"/c/tmp", "/c/tmp/../settings.json", false},
        {"/c/tmp", "/c/tmp/job/../../x", false},
        {"/c/tmp", "/c/tmpOther/a.pdf", false},
        {"/c/tmp", "a.pdf", false},
        {"c/tmp", "c/tmp/a.pdf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::isInsideFolder(c.folder, c.path), c.inside) << c.folder << " " << c.path;
    }
}

// A private folder below one of the user's folders: every step made private, nothing reached
// through a link on the way, and a path that leaves the folder never taken.
TEST(StandardPaths, PrivateFolder_MadeStepByStepWithoutLinks) {
    struct Case {
        const char* name;
        fs::path relative;
        std::function<void(const fs::path& home, const fs::path& elsewhere)> arrange;
        bool available;
    };
    const std::vector<Case> cases{
        {"fresh", "app/Store/Pages", [](const fs::path&, const fs::path&) {}, true},
        {"one step", "Pages", [](const fs::path&, const fs::path&) {}, true},
        {"the last step the user's own, others could only look into it: closed", "app/Pages",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / "app" / "Pages");
             // The step on the way as the umask 022 makes it, whatever the umask.
             ::chmod((home / "app").c_str(), 0755);
             ::chmod((home / "app" / "Pages").c_str(), 0755);
         },
         true},
        {"the last step the user's own, anyone may change it", "app/Pages",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / "app" / "Pages");
             ::chmod((home / "app").c_str(), 0755);
             ::chmod((home / "app" / "Pages").c_str(), 0777);
         },
         false},
        {"a step on the way the user's own and readable by others", "app/Pages",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / "app");
             ::chmod((home / "app").c_str(), 0755);
         },
         true},
        {"the user's folder itself a link", "app/Pages",
         [](const fs::path& home, const fs::path& elsewhere) {
             fs::remove(home);
             fs::create_directory_symlink(elsewhere, home);
         },
         true},
        {"a link as the last step", "app/Pages",
         [](const fs::path& home, const fs::path& elsewhere) {
             fs::create_directories(home / "app");
             fs::create_directory_symlink(elsewhere, home / "app" / "Pages");
         },
         false},
        {"a link on the way", "app/Pages",
         [](const fs::path& home, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, home / "app");
         },
         false},
        {"a file as the last step", "app/Pages",
         [](const fs::path& home, const fs::path&) { touch(home / "app" / "Pages"); }, false},
        {"a step on the way anyone may change", "app/Pages",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / "app");
             ::chmod((home / "app").c_str(), 0777);
         },
         false},
        {"a user's folder anyone may rename in", "app/Pages",
         [](const fs::path& home, const fs::path&) { ::chmod(home.c_str(), 0777); }, false},
        {"a way out", "app/../Pages", [](const fs::path&, const fs::path&) {}, false},
        {"a step that stays", "app/./Pages", [](const fs::path&, const fs::path&) {}, false},
        {"an absolute path", "/app/Pages", [](const fs::path&, const fs::path&) {}, false},
        {"nothing", "", [](const fs::path&, const fs::path&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const fs::path home = fs::path(root.path().toStdString()) / "home";
        const fs::path elsewhere = fs::path(root.path().toStdString()) / "elsewhere";
        fs::create_directories(home);
        ::chmod(home.c_str(), 0755);
        makeVictim(elsewhere);
        c.arrange(home, elsewhere);
        const Snapshot before = snapshot(elsewhere);

        const fs::path folder = paths::privateFolder(home, c.relative);

        EXPECT_EQ(!folder.empty(), c.available) << folder;
        if (!folder.empty()) {
            EXPECT_EQ(folder, home / c.relative);
            fs::path step = home;
            for (const auto& name : c.relative) {
                step /= name;
                EXPECT_FALSE(fs::is_symlink(step)) << step;
                EXPECT_EQ(std::get<2>(snapshot(step).at(".")), ::geteuid()) << step;
                EXPECT_EQ(std::get<1>(snapshot(step).at(".")) & 022, 0U) << step;
            }
            EXPECT_EQ(std::get<1>(snapshot(folder).at(".")), 0700U);
        }
        if (fs::is_symlink(home)) {
            // What the user's own link leads to is where the folder is made.
            EXPECT_TRUE(fs::is_directory(elsewhere / c.relative));
        } else {
            EXPECT_EQ(snapshot(elsewhere), before);
        }
    }
}

// The folder's access list (ACL) as text, empty when it has none beyond its mode.
std::string accessListOf(const fs::path& folder) {
    acl_t acl = ::acl_get_file(folder.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return {};
    }
    char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
    const std::string result = text ? text : "";
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

void giveAccessList(const fs::path& folder, const std::string& text) {
    acl_t acl = ::acl_from_text(text.c_str());
    ASSERT_NE(acl, nullptr) << text;
    EXPECT_EQ(::acl_set_file(folder.c_str(), ACL_TYPE_ACCESS, acl), 0) << folder;
    ::acl_free(acl);
}

// Whether the user's primary group is a private group of the user's own on this system.
bool hasPrivateGroup() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && paths::systemGroups().isPrivateGroupOf(user->pw_gid, ::geteuid());
}

// A folder of the user's found as the last step that others may change (everyone, everyone under
// the sticky bit, another's group, another user through its access list), with another user's
// link in it under a name the program writes by, leading to a file of the user's: passed over as
// it is by both ways to a private folder, the refusal naming it with the one rule's words for it
// (why, and what to do). The folder's mode and access list, the link and what it leads to stay
// as they were. Beside them, a folder others could only look into is closed and used, and one
// that the user's own private group alone may change is used as it is.
TEST(StandardPaths, ALastFolderOthersMayChange_IsPassedOverAsItIs) {
    const std::string another = std::to_string(::geteuid() + 4242);
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> arrange;
        bool available;
        // The folder's mode once it is used.
        unsigned usedMode = 0700;
        bool needsRoot = false;
        bool needsPrivateGroup = false;
    };
    const std::vector<Case> cases{
        {"anyone may change it", [](const fs::path& f) { ::chmod(f.c_str(), 0777); }, false},
        {"anyone may change it, under the sticky bit",
         [](const fs::path& f) { ::chmod(f.c_str(), 01777); }, false},
        {"its group another's, which may change it",
         [](const fs::path& f) {
             EXPECT_EQ(::chown(f.c_str(), uid_t(-1), kOtherUser), 0);
             ::chmod(f.c_str(), 0775);
         },
         false, 0700, true},
        {"its access list lets another user change it",
         [&](const fs::path& f) {
             ::chmod(f.c_str(), 0755);
             giveAccessList(f, "u::rwx,u:" + another + ":rwx,g::r-x,m::rwx,o::r-x");
         },
         false},
        {"others could only look into it", [](const fs::path& f) { ::chmod(f.c_str(), 0755); },
         true},
        {"its access list lets another user only look into it",
         [&](const fs::path& f) {
             ::chmod(f.c_str(), 0700);
             giveAccessList(f, "u::rwx,u:" + another + ":r-x,g::---,m::r-x,o::---");
         },
         true},
        {"made under the umask 002, the group the user's own private group: closed",
         [](const fs::path& f) { ::chmod(f.c_str(), 0775); }, true, 0700, false, true},
        {"the user's own private group alone may change it",
         [](const fs::path& f) { ::chmod(f.c_str(), 0770); }, true, 0770, false, true},
    };
    for (const auto& c : cases) {
        for (const bool byPath : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byPath ? ", by its path" : ", below a folder"));
            if ((c.needsRoot && ::geteuid() != 0) || (c.needsPrivateGroup && !hasPrivateGroup())) {
                continue;
            }
            QTemporaryDir root;
            const fs::path home = fs::path(root.path().toStdString()) / "home";
            const fs::path folder = home / "app" / "Pages";
            const fs::path victim = fs::path(root.path().toStdString()) / "victim";
            fs::create_directories(folder);
            ::chmod(home.c_str(), 0700);
            ::chmod((home / "app").c_str(), 0700);
            makeVictim(victim);
            c.arrange(folder);
            if (!c.available) {
                // Another's, where only root may give a link away.
                fs::create_symlink(victim / "a.txt", folder / "Cookies");
                ::lchown((folder / "Cookies").c_str(), kOtherUser, kOtherUser);
            }
            const Snapshot before = snapshot(folder);
            const Snapshot victimBefore = snapshot(victim);
            const std::string listBefore = accessListOf(folder);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const auto words = paths::folderRefusal(fd, folder, paths::FolderUse::unchangeable);
            ::close(fd);

            paths::FolderRefusal refusal;
            const bool used = byPath ? paths::ensurePrivateFolder(folder, &refusal)
                                     : !paths::privateFolder(home, "app/Pages", &refusal).empty();

            EXPECT_EQ(used, c.available);
            if (c.available) {
                EXPECT_EQ(std::get<1>(snapshot(folder).at(".")), c.usedMode);
                continue;
            }
            EXPECT_EQ(refusal.folder, folder);
            ASSERT_TRUE(words.has_value());
            EXPECT_EQ(refusal.reason, *words);
            EXPECT_EQ(snapshot(folder), before);
            EXPECT_EQ(accessListOf(folder), listBefore);
            EXPECT_EQ(fs::read_symlink(folder / "Cookies"), victim / "a.txt");
            EXPECT_EQ(snapshot(victim), victimBefore);
            std::ifstream file(victim / "a.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "x");
        }
    }
}

TEST(StandardPaths, DataDirectoryFollowsTheEnvironment) {
    const std::string previous = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(paths::dataDirectory(), fs::path("/somewhere/data"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(paths::dataDirectory(), paths::homeDirectory() / ".local" / "share");
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
}

// A way to the settings may lead through links of the user's, as many as the system follows on
// one path and no more: one more refuses the settings a place, naming the link where the count
// ran out, and changes nothing.
TEST(StandardPaths, SettingsPlace_LinksOnTheWayUpToTheLimit) {
    for (const int links : {paths::kMaxLinksOnTheWay, paths::kMaxLinksOnTheWay + 1}) {
        SCOPED_TRACE(links);
        QTemporaryDir root;
        // No link of the system's on the way to the test's folder counts.
        const fs::path base = fs::canonical(root.path().toStdString());
        const fs::path config = base / "config";
        fs::create_directories(config);
        fs::create_directories(base / "dotfiles" / "orvane");
        ::chmod((base / "dotfiles" / "orvane").c_str(), 0700);
        // config/orvane -> link1 -> ... -> link(n-1) -> dotfiles/orvane
        for (int i = 1; i < links; ++i) {
            const fs::path next = i + 1 < links ? fs::path("link" + std::to_string(i + 1))
                                                : fs::path("dotfiles/orvane");
            fs::create_symlink(next, base / ("link" + std::to_string(i)));
        }
        fs::create_symlink(links > 1 ? "../link1" : "../dotfiles/orvane", config / "orvane");
        // Every name below the folder with its kind, mode and owner, never through a link.
        const auto listing = [&] {
            std::map<std::string, std::tuple<fs::file_type, unsigned, uid_t>> found;
            for (const auto& entry : fs::recursive_directory_iterator(base)) {
                struct stat info {};
                ::lstat(entry.path().c_str(), &info);
                found[entry.path().lexically_relative(base).string()] = {
                    entry.symlink_status().type(), unsigned(info.st_mode & 07777), info.st_uid};
            }
            return found;
        };
        const auto before = listing();

        const auto place = paths::findSettingsPlace(config);

        if (links <= paths::kMaxLinksOnTheWay) {
            ASSERT_FALSE(place.refusal) << place.refusal->text();
            EXPECT_EQ(place.file, base / "dotfiles" / "orvane" / "settings.json");
            EXPECT_GE(place.folder, 0);
        } else {
            ASSERT_TRUE(place.refusal);
            EXPECT_EQ(place.refusal->text(),
                      (base / ("link" + std::to_string(links - 1))).string() +
                          ": it leads through more than 40 links; make it lead to the folder by "
                          "fewer");
            EXPECT_TRUE(place.file.empty());
            EXPECT_EQ(place.folder, -1);
        }
        EXPECT_EQ(listing(), before);
    }
}

}  // namespace
