// The real program in homes as users have them: made under the umask 002 that desktops give a
// user with a group of the user's own, folders made beforehand by other programs, access lists
// (ACLs), a settings file linked in from a dotfiles folder, what a killed run left.
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QTest>
#include <QUrl>

#include "app/ProgramAsAUser.h"
#include "app/ProgramFixture.h"
#include "platform/FolderTrust.h"
#include "support/MadeAccounts.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 120000;
// A group that is not the user's: nobody's.
constexpr gid_t kOtherGroup = 65534;

// Reports what it finds stored, then stores a cookie that outlives the run and says so.
const char* const kStoringPage = R"(<!doctype html><html><head><title>Library</title></head><body>
<script>
const found = 'cookie=' + document.cookie;
document.cookie = 'kept=yes; max-age=86400; path=/';
fetch('/stored?' + encodeURIComponent(found));
// Asked again and again with what the engine's cookie store holds: the cookie is set there some
// time after the page set it.
setInterval(function () { fetch('/held'); }, 100);
</script></body></html>)";

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The folders the program makes for itself in a home, not through links, whose mode is not 0700,
// other than those listed (made beforehand): the standard folders and their parents, and every
// folder in the program's own. Other libraries' folders there are theirs.
std::vector<std::string> foldersNotPrivate(const fs::path& home,
                                           const std::vector<fs::path>& madeBefore) {
    std::vector<fs::path> folders;
    for (const char* standard : {".config", ".cache", ".local", ".local/share", "Documents"}) {
        folders.push_back(home / standard);
    }
    std::error_code error;
    for (const char* own :
         {".config/orvane", ".cache/orvane", ".local/share/Orvane", "Documents/Orvane.Cache"}) {
        folders.push_back(home / own);
        for (fs::recursive_directory_iterator entry(home / own, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->is_directory(error) && !entry->is_symlink(error)) {
                folders.push_back(entry->path());
            }
        }
    }
    std::vector<std::string> found;
    for (const auto& folder : folders) {
        const bool before =
            std::find(madeBefore.begin(), madeBefore.end(), folder) != madeBefore.end();
        if (!before && fs::is_directory(fs::symlink_status(folder)) && modeOf(folder) != 0700) {
            char mode[8];
            std::snprintf(mode, sizeof(mode), "%04o", unsigned(modeOf(folder)));
            found.push_back(folder.string() + " " + mode);
        }
    }
    return found;
}

// Whether the user's primary group is a private group of the user's own on this system.
bool hasPrivateGroup() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && platform::systemGroups().isPrivateGroupOf(user->pw_gid, ::geteuid());
}

gid_t primaryGroup() {
    const passwd* user = ::getpwuid(::geteuid());
    return user ? user->pw_gid : ::getegid();
}

void makeFolder(const fs::path& path, mode_t mode, gid_t group = gid_t(-1)) {
    fs::create_directories(path);
    if (group != gid_t(-1)) {
        ASSERT_EQ(::lchown(path.c_str(), uid_t(-1), group), 0) << path;
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A user and a group that are not the user's, by number alone: an access list may name ids that
// no account has.
uid_t otherUser() {
    return ::geteuid() + 4242;
}

gid_t otherGroup() {
    return primaryGroup() + 4242;
}

// Gives the folder an access list (ACL) of its mode's entries and the entries given in setfacl's
// form ("u:1234:rwx"), with the mask they need, as `setfacl -m ENTRIES FOLDER` does.
void giveAccessList(const fs::path& folder, const std::string& entries) {
    const mode_t mode = modeOf(folder);
    const auto bits = [](mode_t permissions) {
        return std::string{permissions & 4 ? 'r' : '-', permissions & 2 ? 'w' : '-',
                           permissions & 1 ? 'x' : '-'};
    };
    const std::string text =
        "u::" + bits(mode >> 6) + ",g::" + bits(mode >> 3) + ",o::" + bits(mode) + "," + entries;
    acl_t acl = ::acl_from_text(text.c_str());
    ASSERT_NE(acl, nullptr) << text;
    EXPECT_EQ(::acl_calc_mask(&acl), 0);
    EXPECT_EQ(::acl_set_file(folder.c_str(), ACL_TYPE_ACCESS, acl), 0)
        << folder << ": " << std::generic_category().message(errno);
    ::acl_free(acl);
}

// Ways another may change a folder the user owns, each with the command its refusal names.
struct OthersMayChange {
    const char* name;
    std::function<void(const fs::path& folder)> arrange;
    std::string remedy;
    bool needsRoot = false;
};

// With `byGroup`, also a group of another's (which only root may give the user's folder).
std::vector<OthersMayChange> waysOthersMayChange(bool byGroup = false) {
    std::vector<OthersMayChange> ways{
        {"everyone may change it", [](const fs::path& folder) { makeFolder(folder, 0777); },
         hasPrivateGroup() ? "chmod o-w " : "chmod go-w "},
        {"its access list lets another user change it",
         [](const fs::path& folder) {
             makeFolder(folder, 0700);
             giveAccessList(folder, "u:" + std::to_string(otherUser()) + ":rwx");
         },
         "setfacl -x u:" + std::to_string(otherUser()) + " "},
    };
    if (byGroup) {
        ways.push_back({"its group another's",
                        [](const fs::path& folder) { makeFolder(folder, 0775, kOtherGroup); },
                        "chmod g-w ", true});
    }
    return ways;
}

// Every path below the folder, with what it is (folder, file, link), not through links.
std::map<std::string, fs::file_type> contentsOf(const fs::path& folder) {
    std::map<std::string, fs::file_type> found;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        found.emplace(entry->path().lexically_relative(folder).string(),
                      entry->symlink_status(error).type());
    }
    return found;
}

// The lines of the text that hold the words.
std::vector<std::string> linesWith(const std::string& text, const std::string& words) {
    std::vector<std::string> lines;
    for (auto at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) {
        const auto start = text.rfind('\n', at);
        const auto begin = start == std::string::npos ? 0 : start + 1;
        lines.push_back(text.substr(begin, text.find('\n', at) - begin));
        at = text.find('\n', at);
        if (at == std::string::npos) {
            break;
        }
    }
    return lines;
}

class ProgramFolders : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        service.setReply("/library", Reply::html(kStoringPage));
        // As a desktop starts a user's programs under a user private group.
        launchModifier = [] { ::umask(002); };
    }

    // A home of its own for a case, made as a user's home is (0700), with the standard folders
    // in it (no XDG variables).
    fs::path newHome(const std::string& name) {
        const fs::path path = fs::path(home.path().toStdString()) / name;
        fs::create_directories(path);
        ::chmod(path.c_str(), 0700);
        environment.insert("HOME", QString::fromStdString(path.string()));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            environment.remove(variable);
        }
        return path;
    }

    // Starts the program and waits until its library page has stored its cookie (the engine's
    // cookie store holds it, so that a quit now keeps it); answers what the page found stored
    // before.
    std::string launchAndStore(QProcess*& program) {
        service.clearRequests();
        program = &launch();
        const auto cookieHeld = [&] {
            for (const auto& request : service.requestsTo("/held")) {
                if (request.header("Cookie").value_or("").find("kept=yes") != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (!service.requestsTo("/stored").empty() && cookieHeld()) ||
                       program->state() == QProcess::NotRunning;
            },
            kWaitMs));
        const auto stored = service.requestsTo("/stored");
        return stored.empty()
                   ? "nothing reported: " + program->readAllStandardError().toStdString()
                   : QUrl::fromPercentEncoding(stored.front().rawQuery.c_str()).toStdString();
    }

    // Starts the program in the home and quits it: it runs with a session of its own, for this
    // run only, as nothing of the settings was read, and its log has one line that names the
    // folder, why and what to do, and none of a settings file read or set aside.
    void runWithTheSettingsRefused(const fs::path& userHome, const fs::path& folder,
                                   const std::string& remedy) {
        QProcess* program = nullptr;
        EXPECT_EQ(launchAndStore(program), "cookie=");
        ASSERT_EQ(program->state(), QProcess::Running);
        EXPECT_EQ(service.requestsTo("/v7/session").size(), 1u);
        const std::string log = readText(userHome / ".cache/orvane/orvane.log");
        const auto lines =
            linesWith(log, "fail to use the settings folder: " + folder.string() + ": ");
        EXPECT_EQ(lines.size(), 1u) << log;
        if (!lines.empty()) {
            EXPECT_TRUE(lines.front().ends_with(remedy + folder.string() +
                                                " (settings are kept for this run only)"))
                << lines.front();
        }
        EXPECT_TRUE(linesWith(log, "fail to read settings").empty()) << log;
        quit(*program);
    }

    static void quit(QProcess& program) {
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
};

// Homes where the program keeps what it is given: it starts, a setting it was given (the service
// session) and a page's cookie are there in the next run, the lock and the socket are made, and
// every folder it made is private whatever the umask. Folders made beforehand that the user's own
// private group may change are used as they are.
TEST_F(ProgramFolders, HomesAsUsersHaveThem_KeepTheSettingsAndThePagesStorage) {
    struct Case {
        const char* name;
        // Lays out the home; answers the folders made beforehand, whose modes are left alone.
        std::function<std::vector<fs::path>(const fs::path& home)> arrange;
        // Where the settings are written, in the home.
        fs::path settings = ".config/orvane/settings.json";
        bool needsPrivateGroup = false;
        bool needsRoot = false;
        // The user's links on the way to the settings, in the home, which stay links.
        std::vector<fs::path> links{".config/orvane/settings.json"};
    };
    // The standard folders made 0700 beforehand (in the group given) and given an access list
    // that names the user alone: its mask then shows as the group's bits (0770).
    const auto namingTheUser = [](gid_t group) {
        return [group](const fs::path& home) {
            std::vector<fs::path> made{home / ".config", home / ".cache", home / ".local",
                                       home / ".local/share"};
            for (const auto& folder : made) {
                makeFolder(folder, 0700, group);
                if (folder != home / ".local") {
                    giveAccessList(folder, "u:" + std::to_string(::geteuid()) + ":rwx");
                }
            }
            return made;
        };
    };
    // A settings file linked in from a dotfiles folder made beforehand with the mode and group.
    const auto linkedFromDotfiles = [](mode_t mode, gid_t group = gid_t(-1)) {
        return [mode, group](const fs::path& home) {
            makeFolder(home / "dotfiles", mode, group);
            makeFolder(home / ".config/orvane", 0700);
            std::ofstream(home / "dotfiles/settings.json") << R"({"fromTheDotfiles": "kept"})";
            ::chmod((home / "dotfiles/settings.json").c_str(), 0600);
            fs::create_symlink("../../dotfiles/settings.json",
                               home / ".config/orvane/settings.json");
            return std::vector<fs::path>{home / "dotfiles", home / ".config",
                                         home / ".config/orvane"};
        };
    };
    const std::vector<Case> cases{
        {"a fresh home", [](const fs::path&) { return std::vector<fs::path>{}; }},
        {"standard folders made 0775 beforehand, the group the user's private group",
         [](const fs::path& home) {
             std::vector<fs::path> made{home / ".config", home / ".cache", home / ".local",
                                        home / ".local/share"};
             for (const auto& folder : made) {
                 makeFolder(folder, 0775, primaryGroup());
             }
             return made;
         },
         ".config/orvane/settings.json", true},
        {"a settings file linked in from a dotfiles folder", linkedFromDotfiles(0755),
         "dotfiles/settings.json"},
        {"a settings file linked in from a dotfiles folder made 0775, the group the user's "
         "private group",
         linkedFromDotfiles(0775, primaryGroup()), "dotfiles/settings.json", true},
        {"a settings folder linked in from a dotfiles folder",
         [](const fs::path& home) {
             makeFolder(home / "dotfiles", 0755);
             makeFolder(home / "dotfiles/orvane", 0700);
             makeFolder(home / ".config", 0700);
             std::ofstream(home / "dotfiles/orvane/settings.json")
                 << R"({"fromTheDotfiles": "kept"})";
             ::chmod((home / "dotfiles/orvane/settings.json").c_str(), 0600);
             fs::create_symlink("../dotfiles/orvane", home / ".config/orvane");
             return std::vector<fs::path>{home / "dotfiles", home / "dotfiles/orvane",
                                          home / ".config"};
         },
         "dotfiles/orvane/settings.json",
         false,
         false,
         {".config/orvane"}},
        {"a settings file linked in by its whole path from a dotfiles folder, and there by a "
         "link within it",
         [](const fs::path& home) {
             makeFolder(home / "dotfiles/real", 0755);
             makeFolder(home / ".config/orvane", 0700);
             std::ofstream(home / "dotfiles/real/orvane.json") << R"({"fromTheDotfiles": "kept"})";
             ::chmod((home / "dotfiles/real/orvane.json").c_str(), 0600);
             fs::create_symlink("real/orvane.json", home / "dotfiles/orvane.json");
             fs::create_symlink(home / "dotfiles/orvane.json",
                                home / ".config/orvane/settings.json");
             return std::vector<fs::path>{home / "dotfiles", home / "dotfiles/real",
                                          home / ".config", home / ".config/orvane"};
         },
         "dotfiles/real/orvane.json",
         false,
         false,
         {".config/orvane/settings.json", "dotfiles/orvane.json"}},
        {"standard folders with an access list that names the user alone",
         namingTheUser(gid_t(-1))},
        {"standard folders with an access list that names the user alone, their group another's "
         "that the list gives nothing",
         namingTheUser(kOtherGroup), ".config/orvane/settings.json", false, true},
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.needsPrivateGroup && !hasPrivateGroup()) {
            std::cout << "not run here: the user's primary group is not the user's alone\n";
            continue;
        }
        if (test.needsRoot && ::geteuid() != 0) {
            std::cout << "not run here: only root may give a folder another's group\n";
            continue;
        }
        // Each case on its own: a case that stops early lets the next one run.
        [&] {
            const fs::path userHome = newHome("home" + std::to_string(round++));
            const auto madeBefore = test.arrange(userHome);
            std::vector<mode_t> modesBefore;
            for (const auto& folder : madeBefore) {
                modesBefore.push_back(modeOf(folder));
            }

            QProcess* first = nullptr;
            EXPECT_EQ(launchAndStore(first), "cookie=");
            ASSERT_EQ(first->state(), QProcess::Running);
            const fs::path lock = userHome / test.settings.parent_path() / "instance.lock";
            for (const fs::path& made :
                 {userHome / ".cache/orvane/instance", userHome / ".cache/orvane/instance.lock",
                  lock, userHome / ".local/share/Orvane/instance.lock",
                  userHome / ".local/share/Orvane/QtWebEngine/Pages",
                  userHome / "Documents/Orvane.Cache/instance.lock"}) {
                EXPECT_TRUE(fs::exists(fs::symlink_status(made))) << made;
            }
            const std::string firstSettings = readText(userHome / test.settings);
            EXPECT_NE(firstSettings.find("\"sessionId\""), std::string::npos) << firstSettings;
            quit(*first);
            EXPECT_EQ(service.requestsTo("/v7/session").size(), 1u);

            // The next run finds what the first kept, and asks for no new session.
            QProcess* second = nullptr;
            EXPECT_EQ(launchAndStore(second), "cookie=kept=yes");
            EXPECT_TRUE(service.requestsTo("/v7/session").empty());
            quit(*second);

            EXPECT_EQ(foldersNotPrivate(userHome, madeBefore), std::vector<std::string>{});
            for (std::size_t i = 0; i < madeBefore.size(); ++i) {
                EXPECT_EQ(modeOf(madeBefore[i]), modesBefore[i]) << madeBefore[i];
            }
            if (fs::is_symlink(userHome / ".config/orvane/settings.json") ||
                test.settings != ".config/orvane/settings.json") {
                // Read and written through the link, which stays; nothing set aside.
                for (const auto& link : test.links) {
                    EXPECT_TRUE(fs::is_symlink(userHome / link)) << link;
                }
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(userHome / test.settings)));
                const std::string text = readText(userHome / test.settings);
                EXPECT_NE(text.find(R"("fromTheDotfiles": "kept")"), std::string::npos) << text;
                EXPECT_NE(text.find("\"sessionId\""), std::string::npos) << text;
                for (const auto& entry : fs::directory_iterator(userHome / ".config/orvane")) {
                    EXPECT_EQ(entry.path().filename().string().find("unreadable"),
                              std::string::npos)
                        << entry.path();
                }
            }
        }();
    }
}

// Folders another user may change are still refused, with one line that names the folder, why,
// and what the user can do: the caches folder ends the launch (the instance lock belongs there),
// the settings folder keeps the settings for the run only and says so in the log.
TEST_F(ProgramFolders, FoldersOthersMayChange_AreRefusedByName) {
    struct Case {
        const char* name;
        mode_t mode;
        gid_t group;
        const char* folder;
        // The launch ends with its line, else it runs and logs it.
        bool ends;
        std::string remedy;
        bool needsRoot = false;
    };
    // The folder's group is the user's: only others' write bit is in the way when that group is
    // the user's alone.
    const std::vector<Case> cases{
        {"a world-writable caches folder", 0777, gid_t(-1), ".cache", true,
         hasPrivateGroup() ? "chmod o-w " : "chmod go-w "},
        {"a caches folder its group may change, the group another's", 0775, kOtherGroup, ".cache",
         true, "chmod g-w ", true},
        {"a settings folder its group may change, the group another's", 0775, kOtherGroup,
         ".config", false, "chmod g-w ", true},
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && ::geteuid() != 0) {
            continue;
        }
        [&] {
            const fs::path userHome = newHome("home" + std::to_string(round++));
            const fs::path folder = userHome / test.folder;
            makeFolder(folder, test.mode, test.group);
            if (!test.ends) {
                // Up, its page loaded, before it is looked at and quit.
                QProcess* running = nullptr;
                EXPECT_EQ(launchAndStore(running), "cookie=");
            }
            QProcess& program = test.ends ? launch() : *programs.back();
            if (test.ends) {
                ASSERT_TRUE(program.waitForFinished(kWaitMs));
                EXPECT_EQ(program.exitCode(), 1);
                const std::string said = program.readAllStandardError().toStdString();
                const std::string start =
                    "orvane: cannot use " + folder.string() + " for its instance lock and socket: ";
                EXPECT_TRUE(said.starts_with(start) && said.ends_with("; nothing was done\n") &&
                            said.find(test.remedy + folder.string()) != std::string::npos &&
                            std::count(said.begin(), said.end(), '\n') == 1)
                    << said;
                return;
            }
            const fs::path log = userHome / ".cache/orvane/orvane.log";
            const std::string line = "fail to use the settings folder: " + folder.string() + ": ";
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return readText(log).find(line) != std::string::npos ||
                           program.state() == QProcess::NotRunning;
                },
                kWaitMs))
                << readText(log);
            const std::string text = readText(log);
            const auto at = text.find(line);
            ASSERT_NE(at, std::string::npos) << text;
            const std::string said = text.substr(at, text.find('\n', at) - at);
            EXPECT_NE(
                said.find(test.remedy + folder.string() + " (settings are kept for this run only)"),
                std::string::npos)
                << said;
            EXPECT_EQ(program.state(), QProcess::Running);
            EXPECT_FALSE(fs::exists(folder / "orvane" / "settings.json"));
            quit(program);
        }();
    }
}

// Standard folders whose access list (ACL) lets another user or group change what they hold,
// whatever the mode shows: refused with one line that names the folder, why and the command that
// takes the entry away. The caches folder ends the launch, the settings folder keeps the settings
// for this run only, the data folder keeps the pages' storage for this run only.
TEST_F(ProgramFolders, FoldersAnAccessListLetsOthersChange_AreRefusedByName) {
    struct Case {
        const char* name;
        const char* folder;
        std::string entry;
    };
    const std::string user = "u:" + std::to_string(otherUser());
    const std::string group = "g:" + std::to_string(otherGroup());
    const std::vector<Case> cases{
        {"another user may change the caches folder", ".cache", user},
        {"another group may change the caches folder", ".cache", group},
        {"another user may change the settings folder", ".config", user},
        {"another group may change the settings folder", ".config", group},
        {"another user may change the data folder", ".local/share", user},
        {"another group may change the data folder", ".local/share", group},
    };
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        [&] {
            const fs::path userHome = newHome("home" + std::to_string(round++));
            const fs::path folder = userHome / test.folder;
            makeFolder(folder, 0700);
            giveAccessList(folder, test.entry + ":rwx");
            const std::string remedy = "setfacl -x " + test.entry + " " + folder.string();
            if (test.folder == std::string(".cache")) {
                QProcess& program = launch();
                ASSERT_TRUE(program.waitForFinished(kWaitMs));
                EXPECT_EQ(program.exitCode(), 1);
                const std::string said = program.readAllStandardError().toStdString();
                EXPECT_TRUE(said.starts_with("orvane: cannot use " + folder.string() +
                                             " for its instance lock and socket: ") &&
                            said.ends_with(remedy + "; nothing was done\n") &&
                            std::count(said.begin(), said.end(), '\n') == 1)
                    << said;
                EXPECT_EQ(contentsOf(folder), (std::map<std::string, fs::file_type>{}));
                return;
            }
            QProcess* program = nullptr;
            EXPECT_EQ(launchAndStore(program), "cookie=");
            ASSERT_EQ(program->state(), QProcess::Running);
            const std::string log = readText(userHome / ".cache/orvane/orvane.log");
            const std::string start =
                test.folder == std::string(".config")
                    ? "fail to use the settings folder: " + folder.string() + ": "
                    : "keep the pages' cookies and storage for this run only: no private folder "
                      "for them under " +
                          folder.string() + " (" + folder.string() + ": ";
            const std::string end = test.folder == std::string(".config")
                                        ? remedy + " (settings are kept for this run only)"
                                        : remedy + ")";
            const auto lines = linesWith(log, start);
            ASSERT_EQ(lines.size(), 1u) << log;
            EXPECT_TRUE(lines.front().ends_with(end)) << lines.front();
            EXPECT_EQ(contentsOf(folder), (std::map<std::string, fs::file_type>{}));
            quit(*program);
        }();
    }
}

// A settings file linked in from a dotfiles folder that others may change (its group another's,
// or everyone's, or an access list's other user): the link and its file are left as they are, the
// settings last for this run only, and one line names the dotfiles folder, why and what to do.
// The link into a dotfiles folder only the user may change is read and written through (above).
TEST_F(ProgramFolders, ASettingsFileLinkedFromADotfilesFolderOthersMayChange_IsLeftAsItIs) {
    const auto cases = waysOthersMayChange(true);
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && ::geteuid() != 0) {
            std::cout << "not run here: only root may give a folder another's group\n";
            continue;
        }
        [&] {
            const fs::path userHome = newHome("home" + std::to_string(round++));
            const fs::path dotfiles = userHome / "dotfiles";
            test.arrange(dotfiles);
            makeFolder(userHome / ".config/orvane", 0700);
            const std::string kept = R"({"fromTheDotfiles": "kept", "sessionId": "earlier"})";
            std::ofstream(dotfiles / "orvane.json") << kept;
            ::chmod((dotfiles / "orvane.json").c_str(), 0600);
            const fs::path link = userHome / ".config/orvane/settings.json";
            fs::create_symlink("../../dotfiles/orvane.json", link);
            const auto dotfilesBefore = contentsOf(dotfiles);
            const auto settingsBefore = contentsOf(userHome / ".config/orvane");

            runWithTheSettingsRefused(userHome, dotfiles, test.remedy);

            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), "../../dotfiles/orvane.json");
            EXPECT_EQ(readText(dotfiles / "orvane.json"), kept);
            EXPECT_EQ(contentsOf(dotfiles), dotfilesBefore);
            EXPECT_EQ(contentsOf(userHome / ".config/orvane"), settingsBefore);
        }();
    }
}

// What lies below a folder, not through links: each path with what it is, a file's text (a long
// one's size and digest) and a link's target, so that a file written over, moved aside or made
// shows. With `modes`, also each one's mode and owner, the folder's own (".") among them.
std::map<std::string, std::string> snapshotOf(const fs::path& folder, bool modes = false) {
    std::map<std::string, std::string> found;
    const auto modeAndOwner = [](const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        char text[64];
        std::snprintf(text, sizeof(text), ", mode %04o, owner %u:%u",
                      unsigned(info.st_mode & 07777), unsigned(info.st_uid), unsigned(info.st_gid));
        return std::string(text);
    };
    if (modes) {
        found.emplace(".", "folder" + modeAndOwner(folder));
    }
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const auto status = entry->symlink_status(error);
        std::string what = status.type() == fs::file_type::directory ? "folder" : "other";
        if (status.type() == fs::file_type::symlink) {
            what = "link to " + fs::read_symlink(entry->path(), error).string();
        } else if (status.type() == fs::file_type::regular) {
            const std::string text = readText(entry->path());
            what = text.size() <= 256
                       ? "file: " + text
                       : "file of " + std::to_string(text.size()) + " bytes, " +
                             QCryptographicHash::hash(QByteArray::fromStdString(text),
                                                      QCryptographicHash::Sha256)
                                 .toHex()
                                 .toStdString();
        }
        found.emplace(entry->path().lexically_relative(folder).string(),
                      modes ? what + modeAndOwner(entry->path()) : what);
    }
    return found;
}

// Links on the way to the settings in a dotfiles folder others may change, or below a folder
// others may change: whatever another user planted there is not followed, and nothing on the way
// or where it leads is read, set aside or written. The settings last for this run only, and one
// line names the first folder on the way that others may change, why, and what to do.
TEST_F(ProgramFolders, LinksThroughAFolderOthersMayChange_AreNotFollowed) {
    struct Layout {
        const char* name;
        // Lays out the home below the folder others may change (`loose`, which is made first),
        // as the user made it and as another user then changed it.
        std::function<void(const fs::path& home, const fs::path& loose)> arrange;
        // The folder, relative to the home, that others may change and the line names.
        const char* loose;
        // Whether another user's link is planted in it: only root may give a link to another.
        bool plants = false;
    };
    // The link another user plants, owned by that user.
    const auto plant = [](const fs::path& target, const fs::path& at) {
        fs::remove_all(at);
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), otherUser(), otherGroup()), 0) << at;
    };
    const auto userFile = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        ::chmod(file.c_str(), 0600);
    };
    const std::vector<Layout> layouts{
        {"the settings file's link leads into it, and there to another file of the user's",
         [&](const fs::path& home, const fs::path& dotfiles) {
             makeFolder(home / ".config/orvane", 0700);
             makeFolder(home / "private", 0700);
             userFile(home / "private/victim.txt", "the user's own words");
             userFile(dotfiles / "orvane.json", R"({"fromTheDotfiles": "kept"})");
             fs::create_symlink("../../dotfiles/orvane.json",
                                home / ".config/orvane/settings.json");
             plant(home / "private/victim.txt", dotfiles / "orvane.json");
         },
         "dotfiles", true},
        {"the settings folder's link leads into it, and there to another folder of the user's",
         [&](const fs::path& home, const fs::path& dotfiles) {
             makeFolder(home / ".config", 0700);
             makeFolder(home / "appdir", 0700);
             userFile(home / "appdir/settings.json", R"({"anotherProgram": true})");
             makeFolder(dotfiles / "orvane", 0700);
             fs::create_symlink("../dotfiles/orvane", home / ".config/orvane");
             plant(home / "appdir", dotfiles / "orvane");
         },
         "dotfiles", true},
        {"the settings file's link leads into a folder of the user's in it",
         [&](const fs::path& home, const fs::path& dotfiles) {
             makeFolder(home / ".config/orvane", 0700);
             makeFolder(dotfiles / "orvane", 0755);
             userFile(dotfiles / "orvane/settings.json", R"({"fromTheDotfiles": "kept"})");
             fs::create_symlink("../../dotfiles/orvane/settings.json",
                                home / ".config/orvane/settings.json");
         },
         "dotfiles"},
        {"the settings folder's link leads into a folder of the user's in it",
         [&](const fs::path& home, const fs::path& dotfiles) {
             makeFolder(home / ".config", 0700);
             makeFolder(dotfiles / "orvane", 0755);
             userFile(dotfiles / "orvane/settings.json", R"({"fromTheDotfiles": "kept"})");
             fs::create_symlink("../dotfiles/orvane", home / ".config/orvane");
         },
         "dotfiles"},
        {"the settings file's link leads into a dotfiles folder of the user's in it",
         [&](const fs::path& home, const fs::path& parent) {
             makeFolder(home / ".config/orvane", 0700);
             makeFolder(parent / "dotfiles", 0755);
             userFile(parent / "dotfiles/orvane.json", R"({"fromTheDotfiles": "kept"})");
             fs::create_symlink(parent / "dotfiles/orvane.json",
                                home / ".config/orvane/settings.json");
         },
         "shared"},
        {"the settings folder's link leads into a dotfiles folder of the user's in it",
         [&](const fs::path& home, const fs::path& parent) {
             makeFolder(home / ".config", 0700);
             makeFolder(parent / "dotfiles", 0755);
             makeFolder(parent / "dotfiles/orvane", 0700);
             userFile(parent / "dotfiles/orvane/settings.json", R"({"fromTheDotfiles": "kept"})");
             fs::create_symlink(parent / "dotfiles/orvane", home / ".config/orvane");
         },
         "shared"},
    };
    const auto ways = waysOthersMayChange(true);
    int round = 0;
    for (const auto& layout : layouts) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(layout.name) + "; " + way.name);
            if (way.needsRoot && ::geteuid() != 0) {
                std::cout << "not run here: only root may give a folder another's group\n";
                continue;
            }
            if (layout.plants && ::geteuid() != 0) {
                std::cout << "not run here: only root may give a link to another user\n";
                continue;
            }
            [&] {
                const fs::path userHome = newHome("home" + std::to_string(round++));
                const fs::path loose = userHome / layout.loose;
                way.arrange(loose);
                layout.arrange(userHome, loose);
                std::map<std::string, std::map<std::string, std::string>> before;
                for (const auto& entry : fs::directory_iterator(userHome)) {
                    before.emplace(entry.path().filename().string(), snapshotOf(entry.path()));
                }

                runWithTheSettingsRefused(userHome, loose, way.remedy);

                // Everything the user and the other user left is as they left it: the folders
                // the program keeps its caches, data and documents in aside.
                for (const auto& [name, contents] : before) {
                    if (name != ".cache" && name != ".local" && name != "Documents") {
                        EXPECT_EQ(snapshotOf(userHome / name), contents) << name;
                    }
                }
            }();
        }
    }
}

// A documents folder others may change (everyone, or another user through its access list): the
// service client works without a response cache, one line says why, and nothing is made in it.
TEST_F(ProgramFolders, ADocumentsFolderOthersMayChange_HoldsNothingOfTheProgram) {
    const auto cases = waysOthersMayChange();
    int round = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        [&] {
            const fs::path userHome = newHome("home" + std::to_string(round++));
            const fs::path documents = userHome / "Documents";
            test.arrange(documents);
            QProcess* program = nullptr;
            EXPECT_EQ(launchAndStore(program), "cookie=");
            ASSERT_EQ(program->state(), QProcess::Running);
            quit(*program);
            EXPECT_EQ(contentsOf(documents), (std::map<std::string, fs::file_type>{}));
            const std::string log = readText(userHome / ".cache/orvane/orvane.log");
            const auto lines = linesWith(log, documents.string() + ": ");
            ASSERT_EQ(lines.size(), 1u) << log;
            EXPECT_NE(lines.front().find("without a response cache"), std::string::npos)
                << lines.front();
            EXPECT_TRUE(lines.front().ends_with(test.remedy + documents.string() + ")"))
                << lines.front();
        }();
    }
}

// A launch refused for its caches folder ends with its line and makes nothing anywhere in the
// home: not the data folder's, the settings' or the documents' folders of the program.
TEST_F(ProgramFolders, ALaunchRefusedForItsCachesFolder_MakesNothing) {
    const fs::path userHome = newHome("home");
    makeFolder(userHome / ".cache", 0777);
    const auto before = contentsOf(userHome);
    QProcess& program = launch();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_EQ(program.exitCode(), 1);
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_TRUE(said.ends_with("; nothing was done\n") &&
                std::count(said.begin(), said.end(), '\n') == 1)
        << said;
    EXPECT_EQ(contentsOf(userHome), before);
}

// A home the user may not write in: the launch says that its caches folder could not be made,
// and why, in its one line.
TEST_F(ProgramFolders, AHomeThatCannotBeWritten_SaysItsFoldersCannotBeMade) {
    const fs::path userHome = newHome("home");
    ::chmod(userHome.c_str(), 0555);
    // Root may write anywhere: the program runs without that power, as a user would.
    launchModifier = [] {
        ::umask(002);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    };
    QProcess& program = launch();
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    ::chmod(userHome.c_str(), 0700);
    EXPECT_EQ(program.exitCode(), 1);
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_EQ(said, "orvane: cannot use " + (userHome / ".cache").string() +
                        " for its instance lock and socket: it could not be made (" +
                        std::generic_category().message(EACCES) + "); nothing was done\n");
    EXPECT_EQ(contentsOf(userHome), (std::map<std::string, fs::file_type>{}));
}

// A run killed while it wrote the settings left its half-written file: the next start removes it,
// and nothing else in the folder.
TEST_F(ProgramFolders, AHalfWrittenSettingsFileOfAKilledRun_IsGoneAfterTheNextStart) {
    launchModifier = nullptr;
    const fs::path userHome = newHome("home");
    const fs::path settings = userHome / ".config/orvane";
    makeFolder(settings, 0700);
    const auto make = [&](const char* name, mode_t mode) {
        std::ofstream(settings / name) << R"({"applicationThemeKind": "da)";
        ::chmod((settings / name).c_str(), mode);
        return settings / name;
    };
    const fs::path partial = make("settings.json.partial-K1lled", 0600);
    const std::vector<fs::path> kept{make("settings.json.partial-Users1", 0644),
                                     make("settings.json.backup", 0600)};
    QProcess* program = nullptr;
    EXPECT_EQ(launchAndStore(program), "cookie=");
    EXPECT_FALSE(fs::exists(partial));
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(settings / "settings.json"));
    quit(*program);
}

// A folder the program writes in, or hands to the web engine to write in.
struct Place {
    const char* name;
    // Relative to the home.
    fs::path folder;
    // The names another user plants links under, as the program or the engine writes by: each
    // leads to a file of the user's, or, ending in "/", to a folder of the user's.
    std::vector<std::string> planted;
    // Whether the program runs under another name (the log folder goes by its name).
    bool otherName = false;
    // How the line that passes the folder over begins, in the home (up to " (FOLDER: ").
    std::function<std::string(const fs::path& home)> line;
    // Whether that line is on the terminal, else in the log file.
    bool onTerminal = false;
};

Place storagePlace() {
    return {"the pages' storage",
            ".local/share/Orvane/QtWebEngine/Pages",
            {"Cookies", "History", "Visited Links", "Network Persistent State", "Local Storage/"},
            false,
            [](const fs::path& home) {
                return "keep the pages' cookies and storage for this run only: no private folder "
                       "for them under " +
                       (home / ".local/share").string();
            }};
}

Place cachePlace() {
    return {"the pages' cache",
            ".cache/orvane/Pages",
            {"Cache/", "Code Cache/", "GPUCache/"},
            false,
            [](const fs::path& home) {
                return "keep the pages' cache in memory: no private folder for it under " +
                       (home / ".cache").string();
            }};
}

Place logPlace() {
    return {"the log folder of the program under another name",
            ".cache/orvx",
            {"orvane.log", "orvane.1.log"},
            true,
            [](const fs::path& home) {
                return "orvane: keep the log on the terminal only: no private folder for it "
                       "under " +
                       (home / ".cache").string();
            },
            true};
}

Place responseCachePlace() {
    return {"the response cache's folder",
            "Documents/Orvane.Cache",
            {"instance.lock", ".tmp-K1lled", "0000.cache"},
            false,
            [](const fs::path&) {
                return std::string("work without a response cache: no private folder for it");
            }};
}

// The program run by root as a user who is not root: a user and another user made for the test
// (the user with a private group of its own, both in a group of their own), the program copied
// where the user may run it, as itself and as "orvx", and each case in a home of the user's
// (0755, as many systems make homes) under the umask 002.
class ProgramFoldersAsAUser : public ProgramFolders {
protected:
    void SetUp() override {
        ProgramFolders::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root may make the accounts and run the program as a user";
        }
        ASSERT_TRUE(accounts.made()) << "the accounts for the test could not be made";
        // The user passes through to the homes and the programs.
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        copies = copyPrograms(home.filePath("programs"), {"orvane", "orvx"});
        ASSERT_EQ(copies.size(), 2);
        launchModifier = becomeUser(accounts.uid, accounts.privateGroup, {accounts.gid});
        // Root's runtime folder and session bus are not the user's.
        for (const char* variable : {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
            environment.remove(variable);
        }
    }

    fs::path userHome(const std::string& name) {
        const fs::path path = newHome(name);
        own(path, 0755);
        return path;
    }

    void own(const fs::path& path, mode_t mode) {
        ASSERT_EQ(::lchown(path.c_str(), accounts.uid, accounts.privateGroup), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }

    // The folders of the path below the home that are missing, made as the user's (0700).
    void userFolders(const fs::path& home, const fs::path& relative) {
        fs::path path = home;
        for (const auto& step : relative) {
            path /= step;
            if (fs::create_directory(path)) {
                own(path, 0700);
            }
        }
    }

    // The ways others may change a folder of the user's, each with the command its refusal names.
    std::vector<OthersMayChange> waysOthersMayChangeIt() const {
        const std::string other = std::to_string(accounts.otherUid);
        const gid_t shared = accounts.gid;
        return {
            {"everyone may change it", [](const fs::path& folder) { makeFolder(folder, 0777); },
             "chmod o-w "},
            {"everyone may change it, under the sticky bit",
             [](const fs::path& folder) { makeFolder(folder, 01777); }, "chmod o-w "},
            {"its group, which has another member, may change it",
             [shared](const fs::path& folder) { makeFolder(folder, 0775, shared); }, "chmod g-w "},
            {"its access list lets another user change it",
             [other](const fs::path& folder) {
                 makeFolder(folder, 0755);
                 giveAccessList(folder, "u:" + other + ":rwx");
             },
             "setfacl -x u:" + other + " "},
        };
    }

    // Lays out the place as a folder of the user's that others may change (`way`), with the other
    // user's links planted in it, each leading to a file or folder of the user's in "mine".
    void arrangeLoose(const fs::path& home, const Place& place, const OthersMayChange& way) {
        userFolders(home, place.folder);
        way.arrange(home / place.folder);
        userFolders(home, "mine");
        own(home / "mine", 0755);
        int number = 0;
        for (std::string name : place.planted) {
            const fs::path mine = home / "mine" / std::to_string(number++);
            if (name.ends_with('/')) {
                name.pop_back();
                userFolders(home, mine.lexically_relative(home));
                own(mine, 0755);
                std::ofstream(mine / "keep.txt") << "the user's own words";
                own(mine / "keep.txt", 0644);
            } else {
                std::ofstream(mine) << "the user's own words";
                own(mine, 0644);
            }
            const fs::path link = home / place.folder / name;
            fs::create_symlink(mine, link);
            ASSERT_EQ(::lchown(link.c_str(), accounts.otherUid, accounts.gid), 0) << link;
        }
    }

    // Runs the program (under the place's name) in homes where the place is a folder of the
    // user's that others may change, in each way, with the other user's links in it: the page
    // works; the folder is passed over with one line that names it, why and what to do; nothing
    // of the user's or of the other user's changes (contents, modes, owners, the links
    // themselves). `afterwards` runs the program again in the home, where it checks what was kept.
    void expectPassedOver(const Place& place,
                          const std::function<void(const fs::path& home)>& afterwards = {}) {
        executable = copies[place.otherName ? 1 : 0];
        int round = 0;
        for (const auto& way : waysOthersMayChangeIt()) {
            SCOPED_TRACE(way.name);
            [&] {
                const fs::path userHome = this->userHome("home" + std::to_string(round++));
                const fs::path folder = userHome / place.folder;
                ASSERT_NO_FATAL_FAILURE(arrangeLoose(userHome, place, way));
                const auto folderBefore = snapshotOf(folder, true);
                const auto mineBefore = snapshotOf(userHome / "mine", true);

                QProcess* program = nullptr;
                EXPECT_EQ(launchAndStore(program), "cookie=");
                ASSERT_EQ(program->state(), QProcess::Running);
                quit(*program);
                const std::string said = place.onTerminal
                                             ? program->readAllStandardOutput().toStdString()
                                             : readText(userHome / ".cache/orvane/orvane.log");
                const auto lines =
                    linesWith(said, place.line(userHome) + " (" + folder.string() + ": ");
                EXPECT_EQ(lines.size(), 1u) << said;
                if (!lines.empty()) {
                    EXPECT_TRUE(lines.front().ends_with(way.remedy + folder.string() + ")"))
                        << lines.front();
                }
                if (afterwards) {
                    afterwards(userHome);
                }

                EXPECT_EQ(snapshotOf(folder, true), folderBefore);
                EXPECT_EQ(snapshotOf(userHome / "mine", true), mineBefore);
            }();
        }
    }

    MadeAccounts accounts;
    // The program's copies: as itself, and as "orvx".
    QStringList copies;
};

// The pages' storage folder: the pages keep their cookies for the run only.
TEST_F(ProgramFoldersAsAUser,
       AStorageFolderOthersMayChange_IsPassedOverAndNothingIsWrittenThrough) {
    expectPassedOver(storagePlace(), [this](const fs::path&) {
        QProcess* next = nullptr;
        EXPECT_EQ(launchAndStore(next), "cookie=");
        quit(*next);
    });
}

// The pages' cache folder: the cache is kept in memory, and what the pages keep is still kept.
TEST_F(ProgramFoldersAsAUser, ACacheFolderOthersMayChange_IsPassedOverAndNothingIsWrittenThrough) {
    expectPassedOver(cachePlace(), [this](const fs::path&) {
        QProcess* next = nullptr;
        EXPECT_EQ(launchAndStore(next), "cookie=kept=yes");
        quit(*next);
    });
}

// The log folder, where the program runs under another name: the lines are on the terminal only.
TEST_F(ProgramFoldersAsAUser,
       ALogFolderOthersMayChange_UnderAnotherName_IsPassedOverAndNothingIsWrittenThrough) {
    expectPassedOver(logPlace());
}

// The response cache's folder in the documents folder: the service client works without one.
TEST_F(ProgramFoldersAsAUser,
       AResponseCacheFolderOthersMayChange_IsPassedOverAndNothingIsWrittenThrough) {
    expectPassedOver(responseCachePlace());
}

// Beside them, folders of the user's that others could only look into, or that the user's own
// private group may change, as the umask 002 makes them: used with no line, closed to others where
// they could look in. What the pages keep is there in the next run, and the cache, the log and the
// response cache's lock are written there.
TEST_F(ProgramFoldersAsAUser, FoldersOthersCouldOnlyLookInto_AreClosedAndUsed) {
    struct State {
        const char* name;
        mode_t mode;
        // Its mode once used.
        mode_t used;
    };
    const std::vector<State> states{
        {"others could only look into them", 0755, 0700},
        {"made under the umask 002, the group the user's own private group", 0775, 0700},
        {"the user's own private group alone may change them", 0770, 0770},
    };
    const std::vector<Place> places{storagePlace(), cachePlace(), logPlace(), responseCachePlace()};
    executable = copies[1];
    int round = 0;
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        [&] {
            const fs::path userHome = this->userHome("home" + std::to_string(round++));
            for (const auto& place : places) {
                userFolders(userHome, place.folder);
                own(userHome / place.folder, state.mode);
            }

            QProcess* first = nullptr;
            EXPECT_EQ(launchAndStore(first), "cookie=");
            ASSERT_EQ(first->state(), QProcess::Running);
            quit(*first);
            const std::string terminal = first->readAllStandardOutput().toStdString();
            QProcess* second = nullptr;
            EXPECT_EQ(launchAndStore(second), "cookie=kept=yes");
            quit(*second);

            for (const auto& place : places) {
                EXPECT_EQ(modeOf(userHome / place.folder), state.used) << place.name;
            }
            EXPECT_TRUE(linesWith(terminal, "no private folder").empty()) << terminal;
            const fs::path log = userHome / ".cache/orvx/orvane.log";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log)));
            EXPECT_TRUE(linesWith(readText(log), "no private folder").empty()) << readText(log);
            EXPECT_TRUE(fs::is_directory(userHome / cachePlace().folder / "Cache"));
            EXPECT_TRUE(
                fs::is_regular_file(userHome / responseCachePlace().folder / "instance.lock"));
        }();
    }
}

}  // namespace
}  // namespace orvane::test
