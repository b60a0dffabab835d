/*
 * Exercises the response cache's memory and disk tiers through a fixture whose clock is an atomic
 * seconds counter that only moves when a test calls advance. Each test builds caches over one
 * folder inside a temporary directory, so several instances in one test share the files on disk.
 * The tests call store, lookup, removeExpired and diskBytes and check the results against the
 * folder's files and their modes. They cover expiry at the exact instant, refusal of writable or
 * symlinked folders, persistence across instances, eviction by earliest expiry and rejection of
 * malformed expiry lines.
 */
#include <sys/stat.h>

#include <atomic>
#include <fstream>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include "client/ResponseCache.h"
#include "platform/StandardPaths.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// Uses lstat, so a symlink reports its own mode rather than its target's; if the call fails, the
// zeroed struct makes this return 0.
mode_t permissions(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Lists direct children only, in an unspecified order, so tests check counts, emptiness or index 0
// after asserting a single file.
std::vector<std::filesystem::path> files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> result;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        result.push_back(item.path());
    }
    return result;
}

class ResponseCacheTest : public ::testing::Test {
protected:
    // Each call makes a new cache over the same folder. The clock lambda reads m_now on every
    // call, so advance also moves the clock of caches already built. The result is null when
    // create refuses the folder.
    std::unique_ptr<ResponseCache> make(std::uint64_t maximum = 1073741824) {
        ResponseCache::Settings settings;
        settings.folder = folder();
        settings.maximumDiskBytes = maximum;
        settings.clock = [this] { return TimePoint(std::chrono::seconds(m_now.load())); };
        return ResponseCache::create(settings);
    }
    // The folder is not created here; create must make it, except where a test prepares it first.
    std::filesystem::path folder() const { return m_root.filePath("Orvane.Cache").toStdString(); }
    void advance(std::chrono::seconds by) { m_now += by.count(); }
    TimePoint now() const { return TimePoint(std::chrono::seconds(m_now.load())); }

private:
    QTemporaryDir m_root;
    // A fixed start in seconds keeps expiry arithmetic independent of the real time.
    std::atomic<std::int64_t> m_now{1'700'000'000};
};

TEST_F(ResponseCacheTest, EntriesAnswerUntilTheirExpiryDate) {
    auto cache = make();
    ASSERT_TRUE(cache);
    cache->store("https://s/v7/a", "A", now() + 10s);
    EXPECT_EQ(cache->lookup("https://s/v7/a"), "A");
    EXPECT_EQ(cache->lookup("https://s/v7/b"), std::nullopt);
    // This brings the clock exactly to the expiry, and the following miss shows that an entry
    // stops answering at its expiry instant.
    advance(10s);
    EXPECT_EQ(cache->lookup("https://s/v7/a"), std::nullopt);
    cache->removeExpired();
    EXPECT_TRUE(files(folder()).empty());
    EXPECT_EQ(cache->diskBytes(), 0u);
}

TEST_F(ResponseCacheTest, AlreadyExpiredAnswersNeverReachTheDisk) {
    auto cache = make();
    // An expiry equal to the current time counts as expired, so nothing is written.
    cache->store("https://s/v7/session", R"({"body":{"sessionId":"x"}})", now());
    EXPECT_TRUE(files(folder()).empty());
    EXPECT_EQ(cache->lookup("https://s/v7/session"), std::nullopt);

    // Replacing a kept entry by an expired one removes the kept file as well.
    cache->store("https://s/v7/a", "A", now() + 60s);
    EXPECT_EQ(files(folder()).size(), 1u);
    cache->store("https://s/v7/a", "B", now() - 1s);
    EXPECT_TRUE(files(folder()).empty());
    EXPECT_EQ(cache->lookup("https://s/v7/a"), std::nullopt);
}

// A folder found in place that others could only look into is closed to them and used; one they
// may change is passed over as it is, with the reason, since what it holds may be theirs.
TEST_F(ResponseCacheTest, TheFolderAndItsFilesAreOwnerOnly) {
    std::filesystem::create_directories(folder());
    std::filesystem::permissions(folder(), std::filesystem::perms::all);
    // The link inside the world-writable folder points to a path that does not exist; the refusal
    // must neither follow it nor remove it.
    std::filesystem::create_symlink(folder().parent_path() / "victim", folder() / ".tmp-K1lled");
    ResponseCache::Settings settings;
    settings.folder = folder();
    platform::FolderRefusal refusal;
    EXPECT_FALSE(ResponseCache::create(settings, &refusal));
    EXPECT_EQ(refusal.folder, folder());
    EXPECT_NE(refusal.reason.find("chmod "), std::string::npos) << refusal.reason;
    EXPECT_EQ(permissions(folder()), 0777u);
    EXPECT_TRUE(std::filesystem::is_symlink(folder() / ".tmp-K1lled"));
    std::filesystem::remove(folder() / ".tmp-K1lled");

    // Mode 0755 lets others only read and enter, so create tightens it to 0700 and goes on.
    std::filesystem::permissions(
        folder(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    auto cache = make();
    ASSERT_TRUE(cache);
    cache->store("https://s/v7/a", "A", now() + 60s);
    EXPECT_EQ(permissions(folder()), 0700u);
    const auto stored = files(folder());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(permissions(stored[0]), 0600u);
}

TEST_F(ResponseCacheTest, TheDiskTierOutlivesTheCacheObject) {
    // The value holds a NUL byte (7 bytes in all), so it checks a binary round trip; the temporary
    // cache dies at the end of the statement, so `again` can only be reading from disk.
    make()->store("https://s/v7/a", std::string("\0bytes\n", 7), now() + 60s);
    auto again = make();
    EXPECT_EQ(again->lookup("https://s/v7/a"), std::string("\0bytes\n", 7));
    advance(61s);
    // The earlier instance is released before the new one clears the file that the earlier
    // instance wrote.
    again.reset();
    auto later = make();
    later->removeExpired();
    EXPECT_TRUE(files(folder()).empty());
}

TEST_F(ResponseCacheTest, TheSizeLimitDropsTheEntriesThatExpireFirst) {
    // Measures the disk size of one 100-byte entry. The two-character key matches k1 to k4, so
    // each of them costs the same. Re-storing it with the current time as expiry deletes its file.
    auto probe = make();
    probe->store("k0", std::string(100, 'x'), now() + 60s);
    const auto entrySize = probe->diskBytes();
    probe->store("k0", "", now());
    probe.reset();

    // The limit holds three entries. When k4 arrives, k2 (expiry +100s) is dropped rather than k1,
    // the first stored.
    auto cache = make(entrySize * 3);
    cache->store("k1", std::string(100, 'x'), now() + 300s);
    cache->store("k2", std::string(100, 'x'), now() + 100s);
    cache->store("k3", std::string(100, 'x'), now() + 200s);
    cache->store("k4", std::string(100, 'x'), now() + 400s);
    EXPECT_LE(cache->diskBytes(), entrySize * 3);
    EXPECT_EQ(files(folder()).size(), 3u);

    // A fresh instance has only the disk to read, so its misses show which files were evicted.
    auto reopened = make(entrySize * 3);
    EXPECT_EQ(reopened->lookup("k2"), std::nullopt);
    EXPECT_TRUE(reopened->lookup("k1"));
    EXPECT_TRUE(reopened->lookup("k3"));
    EXPECT_TRUE(reopened->lookup("k4"));

    // An entry larger than the whole limit stays in memory only.
    reopened->store("big", std::string(entrySize * 4, 'y'), now() + 60s);
    EXPECT_EQ(files(folder()).size(), 3u);
}

TEST_F(ResponseCacheTest, AFolderThatIsNotOursIsNotUsed) {
    std::filesystem::create_directories(folder().parent_path());
    std::filesystem::create_symlink("/tmp", folder());
    EXPECT_EQ(make(), nullptr);
}

// An entry whose expiry date cannot be a date of the clock (it overflowed the conversion before)
// is as corrupt as any unreadable entry: it is removed when the cache starts. The limits are the
// milliseconds the clock can hold, about 292 years either side of 1970.
TEST_F(ResponseCacheTest, AnExpiryOutsideTheClocksRangeMakesTheEntryCorrupt) {
    const std::string key = "https://s/v7/a";
    // Builds the name the cache gives an entry (hex SHA-256 of the key plus ".entry"), so the
    // planted file is the one create will examine.
    const auto entryFile = [&] {
        const auto digest =
            QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
        return folder() / (digest.toHex().toStdString() + ".entry");
    };
    struct Case {
        const char* expiry;
        bool kept;
    };
    // The pairs ±9223372036854 and ±9223372036855 sit on either side of the millisecond limit. The
    // int64 extremes and longer values overflow. A trailing character, a leading space and an
    // empty line are all rejected.
    const std::vector<Case> cases{
        {"9223372036854", true},        {"9223372036855", false},
        {"-9223372036854", true},       {"-9223372036855", false},
        {"99999999999999", false},      {"9223372036854775807", false},
        {"9223372036854775808", false}, {"-9223372036854775808", false},
        {"1800000000000", true},        {"1800000000000x", false},
        {" 1800000000000", false},      {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiry);
        std::filesystem::create_directories(folder());
        // Entry layout: a header line, an expiry line in milliseconds, a key-length line, then the
        // key followed directly by the value "A" with no separator.
        std::ofstream(entryFile(), std::ios::binary) << "orvane-cache 1\n"
                                                     << c.expiry << "\n"
                                                     << key.size() << "\n"
                                                     << key << "A";
        auto cache = make();
        ASSERT_TRUE(cache);
        // Checked right after create, because corrupt entries are removed at start-up.
        EXPECT_EQ(std::filesystem::exists(entryFile()), c.kept);
        // The largest kept value is also looked up, to show it is read back as a date later than
        // the clock.
        if (c.kept && std::string_view(c.expiry) == "9223372036854") {
            EXPECT_EQ(cache->lookup(key), "A");
        }
        // Removed so each case starts with only its own file.
        std::filesystem::remove(entryFile());
    }
}

}  // namespace
}  // namespace orvane
