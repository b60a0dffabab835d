#include <sys/stat.h>

#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"

using orvane::platform::SettingsStore;

namespace {

std::filesystem::path settingsFile(const QTemporaryDir& folder) {
    return std::filesystem::path(folder.path().toStdString()) / "orvane" / "settings.json";
}

void fillEveryType(SettingsStore& store) {
    store.setString("text", "true");
    store.setBoolean("flag", true);
    store.setInteger("count", 42);
    store.setNumber("ratio", 2.0);
    store.setData("blob", QByteArray("\x00\x01\xff", 3));
}

void expectEveryType(const SettingsStore& store) {
    EXPECT_EQ(store.string("text"), "true");
    EXPECT_EQ(store.boolean("flag"), true);
    EXPECT_EQ(store.integer("count"), 42);
    EXPECT_EQ(store.number("ratio"), 2.0);
    EXPECT_EQ(store.data("blob"), QByteArray("\x00\x01\xff", 3));
}

TEST(SettingsStore, ValuesKeepTheirType) {
    auto store = SettingsStore::inMemory();
    fillEveryType(store);
    expectEveryType(store);
    // The text "true" is not a boolean, and a boolean is not a text.
    EXPECT_FALSE(store.boolean("text"));
    EXPECT_FALSE(store.string("flag"));
    EXPECT_FALSE(store.integer("ratio"));
    EXPECT_EQ(store.number("count"), 42.0);
    EXPECT_FALSE(store.value("absent"));
    store.remove("text");
    EXPECT_FALSE(store.string("text"));
}

TEST(SettingsStore, FileRoundTripKeepsTypesAndIsOwnerOnly) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    {
        auto store = SettingsStore::atFile(file);
        fillEveryType(store);
    }
    auto reopened = SettingsStore::atFile(file);
    expectEveryType(reopened);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(SettingsStore, UnreadableFileIsKeptAsideNotOverwritten) {
    QTemporaryDir folder;
    const auto file = settingsFile(folder);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{ not json";

    auto store = SettingsStore::atFile(file);
    EXPECT_FALSE(store.value("anything"));
    store.setBoolean("flag", false);

    auto aside = file;
    aside += ".unreadable";
    std::ifstream kept(aside);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{ not json");
    EXPECT_EQ(SettingsStore::atFile(file).boolean("flag"), false);
}

}  // namespace
