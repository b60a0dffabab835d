#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <QColor>
#include <QTemporaryDir>

#include "imagetools/ColorDescription.h"
#include "imagetools/ExportImagePresentationViewModel.h"
#include "imagetools/ExportImagesViewModel.h"
#include "imagetools/JoinSettingsRecords.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

namespace orvane {
namespace {

// The heaviest settings file the program writes: every key it stores, each with the longest value
// its source gives (a text field's 32767 characters, each one that JSON escapes into six bytes; a
// path as long as the system allows; service tokens far longer than any service sends). It stays
// far below the store's file limit and reads back whole.
TEST(StoredSettings, TheHeaviestFileIsFarUnderTheLimit) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = std::filesystem::path(folder.path().toStdString()) / "settings.json";
    auto store = platform::SettingsStore::atFile(file);
    platform::ScopedServices scope({.settings = &store});

    const std::string fieldText(32767, '\x01');
    const std::string path = "/" + std::string(4094, 'p');
    const std::string token(65536, 't');

    auto ui = UiSettings::make(true, true, true, 5000, 100, 1000, 1000, WatermarkSettingKind::image,
                               true, true);
    writeRecord("joinImagesSettingKey", ui);
    auto picture = ImagesWatermarkSettings::defaults();
    picture.selectedImage = path;
    writeRecord(platform::localized(localizationKey(WatermarkSettingKind::image)), picture);
    auto text = ImagesWatermarkSettingsWithPattern::defaults();
    text.watermarkText = fieldText;
    text.selectFont = std::string(4096, 'f');
    writeRecord(platform::localized(localizationKey(WatermarkSettingKind::pattern)), text);
    const QColor color = QColor::fromRgbF(0.123456789f, 0.987654321f, 0.5f, 0.25f);
    for (const char* key : {kBackgroundColorKey, kFontColorKey, kBorderColorKey}) {
        storeColor(key, color);
    }
    store.setData(ExportImagesViewModel::userDefaultsKey,
                  QByteArray::fromStdString(
                      ExportImagesViewModel::UserSettings{"id", 5000, true}.toJson().dump()));
    store.setData(ExportImagePresentationViewModel::userDefaultsKey,
                  QByteArray::fromStdString(
                      ExportImagePresentationViewModel::UserSettings{"id", true}.toJson().dump()));
    for (const char* key : {"appKey", "sessionId", "clientId"}) {
        store.setString(key, token);
    }
    for (const char* key : {"applicationKind", "applicationThemeKind",
                            "Orvane.NoUserDefault.applicationKind", "Orvane.NoMoreReminder.None"}) {
        store.setString(key, "powerPoint");
    }

    const auto size = std::filesystem::file_size(file);
    EXPECT_LT(size, platform::SettingsStore::kMaxFileBytes / 4) << size;
    auto reread = platform::SettingsStore::atFile(file);
    EXPECT_EQ(reread.string("sessionId"), token);
    ASSERT_TRUE(reread.data(platform::localized(localizationKey(WatermarkSettingKind::pattern))));
    platform::ScopedServices again({.settings = &reread});
    const auto back = readRecord<ImagesWatermarkSettingsWithPattern>(
        platform::localized(localizationKey(WatermarkSettingKind::pattern)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->watermarkText, fieldText);
}

}  // namespace
}  // namespace orvane
