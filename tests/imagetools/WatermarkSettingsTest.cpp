/*
 * Exercises the two watermark settings kinds, pictures and a text pattern, through the
 * JoinToolTest fixture, whose `platform` object supplies a fake settings store and fake dialogs.
 * Tests cover defaults on first load, restoring stored records, which setters announce a change,
 * the bytes `save()` writes, and copying chosen pictures into the watermark folder. They also
 * check deleting pictures only inside that folder and refusing a watermark folder that someone
 * else may change. `load()` must come before the picture list exists, and `addImages()` consumes
 * the open-panel answer queued with `answerOpenPanel` just before it. The helpers near the folder
 * test snapshot folders without following links.
 */
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSignalSpy>

#include "JoinTestSupport.h"
#include "imagetools/ColorDescription.h"
#include "imagetools/JoinImagesWatermarkSettingsWithPattern.h"
#include "imagetools/WatermarkFiles.h"
#include "platform/FolderTrust.h"
#include "platform/Localization.h"
#include "support/LogCapture.h"

namespace orvane {
namespace {

using WatermarkSettings = test::JoinToolTest;

// Key under which the picture kind stores its record; the first test checks that `settingKey()`
// returns the same text.
std::string pictureKey() {
    return platform::localized("WatermarkSettingKind.Image");
}

// Key for the pattern kind's record, read and written directly by the tests through `writeRecord`
// and `platform.settings`.
std::string textKey() {
    return platform::localized("WatermarkSettingKind.Pattern");
}

// Without a stored record, each kind takes its own defaults. The picture list only comes into
// being when `load()` runs.
TEST_F(WatermarkSettings, FirstStartTakesEachKindsDefaults) {
    JoinImagesWatermarkSettingsWithImage picture;
    EXPECT_EQ(picture.kind(), WatermarkSettingKind::image);
    EXPECT_EQ(picture.settingKey().toStdString(), pictureKey());
    EXPECT_EQ(picture.watermarksFolder(), watermarksFolder());
    // Before `load()` the list is absent, not empty; `load()` creates the folder and yields an
    // empty list when it holds nothing.
    EXPECT_EQ(picture.images(), std::nullopt);
    picture.load();
    EXPECT_EQ(picture.images(), std::vector<WatermarkImageItem>{});
    EXPECT_TRUE(QDir(watermarksFolder()).exists());
    EXPECT_EQ(picture.selectedImage(), std::nullopt);
    EXPECT_EQ(picture.opacity(), 50);
    EXPECT_EQ(picture.rotation(), 0);
    EXPECT_EQ(picture.margin(), 0);
    EXPECT_EQ(picture.size(), 100);
    EXPECT_EQ(picture.imageRowCount(), 1);
    // The margin may go below zero, down to -50, and the size up to 1000.
    EXPECT_EQ(picture.marginMinimum(), -50);
    EXPECT_EQ(picture.sizeMaximum(), 1000);

    JoinImagesWatermarkSettingsWithPattern text;
    EXPECT_EQ(text.kind(), WatermarkSettingKind::pattern);
    // The constructed pattern reports 40, which `load()` then replaces with the default record's
    // 14.
    EXPECT_EQ(text.fontSize(), 40);
    text.load();
    EXPECT_EQ(text.watermarkText().toStdString(),
              platform::localized("JoinImages.DefaultWatermark"));
    EXPECT_EQ(text.fontColor(), QColor(Qt::black));
    EXPECT_EQ(text.borderColor(), QColor(Qt::black));
    EXPECT_EQ(text.borderWidth(), 1);
    EXPECT_EQ(text.fontSize(), 14);
    EXPECT_EQ(text.opacity(), 50);
    // The text kind's default size is 1000, ten times the picture kind's 100.
    EXPECT_EQ(text.size(), 1000);
    EXPECT_EQ(text.fonts(), QFontDatabase::families());
    // `value(0)` yields an empty string when no family is installed, so both sides still compare.
    EXPECT_EQ(text.selectFont(), text.fonts().value(0));
    // The text kind never lists the picture folder.
    EXPECT_EQ(text.images(), std::nullopt);
}

// A stored selection that names a missing file falls back to the first picture in the folder.
// Reloading picks up files added since the last load.
TEST_F(WatermarkSettings, PictureRecordRestoresValuesAndFallsBackToTheFirstPicture) {
    const QString a = writeImage(watermarksFolder() + "/a.png", 4, 4, Qt::red);
    ImagesWatermarkSettings record = ImagesWatermarkSettings::defaults();
    // This path is never written, so `load()` cannot select it and must fall back to `a`, the only
    // picture present.
    record.selectedImage = (watermarksFolder() + "/deleted.png").toStdString();
    record.opacity = 30;
    record.rotation = 45;
    record.margin = 20;
    record.size = 250;
    writeRecord(pictureKey(), record);

    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    EXPECT_EQ(picture.opacity(), 30);
    EXPECT_EQ(picture.rotation(), 45);
    EXPECT_EQ(picture.margin(), 20);
    EXPECT_EQ(picture.size(), 250);
    // Assert first, because the next line dereferences the optional.
    ASSERT_TRUE(picture.selectedImage());
    EXPECT_EQ(picture.selectedImage()->filePath, a);

    // Written after the first load; the second `load()` rereads the folder and therefore lists
    // both a.png and b.png.
    const QString b = writeImage(watermarksFolder() + "/b.png", 4, 4, Qt::blue);
    record.selectedImage = b.toStdString();
    writeRecord(pictureKey(), record);
    picture.load();
    EXPECT_EQ(picture.selectedImage(), WatermarkImageItem{b});
    EXPECT_EQ(picture.images()->size(), 2u);
}

// `load()` and the setters of drawn values announce even when the value does not change, while
// list-like values announce only a real change.
TEST_F(WatermarkSettings, LoadAndWritesAnnounceEveryDrawnValueEveryTime) {
    JoinImagesWatermarkSettingsWithPattern text;
    test::Announcements reported;
    using Pattern = JoinImagesWatermarkSettingsWithPattern;
    reported.watch(&text, &Pattern::fontColorChanged, "fontColor");
    reported.watch(&text, &Pattern::borderColorChanged, "borderColor");
    reported.watch(&text, &Pattern::watermarkTextChanged, "watermarkText");
    reported.watch(&text, &Pattern::opacityChanged, "opacity");
    reported.watch(&text, &Pattern::rotationChanged, "rotation");
    reported.watch(&text, &Pattern::marginChanged, "margin");
    reported.watch(&text, &Pattern::fontSizeChanged, "fontSize");
    reported.watch(&text, &Pattern::borderWidthChanged, "borderWidth");
    reported.watch(&text, &Pattern::sizeChanged, "size");
    reported.watch(&text, &Pattern::selectFontChanged, "selectFont");
    reported.watch(&text, &Pattern::selectedImageChanged, "selectedImage");
    // Load reports the ten drawn values in this fixed order. `selectedImage` is not among them for
    // the text kind.
    text.load();
    EXPECT_EQ(reported.names, (std::vector<QString>{"fontColor", "borderColor", "watermarkText",
                                                    "opacity", "rotation", "margin", "fontSize",
                                                    "borderWidth", "size", "selectFont"}));

    // Cleared so the next expectation counts only what the setters announce.
    reported.names.clear();
    QSignalSpy images(&text, &Pattern::imagesChanged);
    QSignalSpy rows(&text, &Pattern::imageRowCountChanged);
    QSignalSpy fonts(&text, &Pattern::fontsChanged);
    // Setting opacity to its current value still announces it.
    text.setOpacity(text.opacity());
    text.setSelectedImage(std::nullopt);
    text.setImages(std::vector<WatermarkImageItem>{});
    text.setImageRowCount(4);
    // Six families, so index 5 picks "F", as checked at the end.
    text.setFonts({"A", "B", "C", "D", "E", "F"});
    text.setSelectFontIndex(5);
    // `images`, `imageRowCount` and `fonts` are counted by their own spies, not by `reported`, so
    // they are absent from the names.
    EXPECT_EQ(reported.names, (std::vector<QString>{"opacity", "selectedImage", "selectFont"}));
    // The picture list, its rows and the font list announce a change only.
    text.setImages(std::vector<WatermarkImageItem>{});
    // Repeats the same values: each spy stays at 1. For the text kind the first `setImages` turned
    // an absent list into an empty one, and the row count went from 1 to 4.
    text.setImageRowCount(4);
    text.setFonts({"A", "B", "C", "D", "E", "F"});
    EXPECT_EQ(images.count(), 1);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(fonts.count(), 1);
    EXPECT_EQ(text.selectFont(), "F");
    EXPECT_EQ(text.selectFontIndex(), 5);
}

// Colours live under their own keys, outside the record. A family that is not installed falls back
// to the first installed one.
TEST_F(WatermarkSettings, TextRecordRestoresItsValuesAndAnInstalledFont) {
    const QStringList families = QFontDatabase::families();
    // `last()` and `first()` below need a non-empty list.
    ASSERT_FALSE(families.isEmpty());
    storeColor(kFontColorKey, Qt::red);
    storeColor(kBorderColorKey, Qt::blue);
    ImagesWatermarkSettingsWithPattern record = ImagesWatermarkSettingsWithPattern::defaults();
    record.watermarkText = "Draft";
    record.opacity = 30;
    record.margin = 20;
    record.fontSize = 22;
    record.borderWidth = 3;
    // The last family is chosen so that a correct restore cannot be mistaken for the first-family
    // fallback, unless only one family exists.
    record.selectFont = families.last().toStdString();
    writeRecord(textKey(), record);

    JoinImagesWatermarkSettingsWithPattern text;
    text.load();
    EXPECT_EQ(text.watermarkText(), "Draft");
    EXPECT_EQ(text.opacity(), 30);
    EXPECT_EQ(text.margin(), 20);
    EXPECT_EQ(text.fontSize(), 22);
    EXPECT_EQ(text.borderWidth(), 3);
    EXPECT_EQ(text.selectFont(), families.last());
    EXPECT_EQ(text.fontColor(), QColor(Qt::red));
    EXPECT_EQ(text.borderColor(), QColor(Qt::blue));

    // An unknown family in an otherwise unchanged record.
    record.selectFont = "No Such Family 123";
    writeRecord(textKey(), record);
    text.load();
    EXPECT_EQ(text.selectFont(), families.first());
}

// Loading sets the menu index to the stored family's position and announces it once, without
// writing the record back.
TEST_F(WatermarkSettings, LoadingPointsTheFontMenuAtTheStoredFamily) {
    // DejaVu Serif sorts after DejaVu Sans: the stored family is never the first in the list.
    const QStringList families = QFontDatabase::families();
    // Index must be above 0, so a stored family left unapplied (index 0) would fail the test.
    const int serif = families.indexOf("DejaVu Serif");
    ASSERT_GT(serif, 0) << "the fonts DejaVu Sans and DejaVu Serif must be installed";
    ASSERT_TRUE(families.contains("DejaVu Sans"));
    ImagesWatermarkSettingsWithPattern record = ImagesWatermarkSettingsWithPattern::defaults();
    record.selectFont = "DejaVu Serif";
    writeRecord(textKey(), record);
    // Copy of the stored bytes, compared after `load()` to show the record was not rewritten.
    const QByteArray stored = *platform.settings.data(textKey());

    JoinImagesWatermarkSettingsWithPattern text;
    // The spy is attached before `load()` so it catches the single index announcement.
    QSignalSpy index(&text, &JoinImagesWatermarkSettingsWithPattern::selectFontIndexChanged);
    text.load();
    EXPECT_EQ(text.selectFont(), "DejaVu Serif");
    EXPECT_EQ(text.selectFontIndex(), serif);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index.at(0).at(0).toInt(), serif);
    // Loading reads the stored record and never rewrites it.
    EXPECT_EQ(*platform.settings.data(textKey()), stored);

    // A family no longer installed: the menu and the drawing both take the first family.
    record.selectFont = "No Such Family 123";
    // The missing family moves both the name and the index to the first family, index 0.
    writeRecord(textKey(), record);
    text.load();
    EXPECT_EQ(text.selectFont(), families.first());
    EXPECT_EQ(text.selectFontIndex(), 0);
}

// Colours are stored as colour-space strings with components from 0 to 1. Red is "1 0 0 1". The
// record is JSON with a new id at each save.
TEST_F(WatermarkSettings, SavesStoreColoursAndRecordsWithFreshIds) {
    JoinImagesWatermarkSettingsWithPattern text;
    text.load();
    text.setFontColor(Qt::red);
    text.setBorderColor(Qt::green);
    text.setWatermarkText("Ours");
    // This family need not be installed; `save()` stores the name as set, as the pattern below
    // shows.
    text.setSelectFont("Some Font");
    text.setSize(300);
    text.save();
    // Components are red, green, blue, alpha as fractions, so `Qt::red` gives 1 0 0 1.
    EXPECT_EQ(platform.settings.string(kFontColorKey), "sRGB IEC61966-2.1 colorspace 1 0 0 1");
    EXPECT_EQ(platform.settings.string(kBorderColorKey), "sRGB IEC61966-2.1 colorspace 0 1 0 1");
    // Field order is fixed, and opacity, rotation and margin are written as decimals ("50.0")
    // while size is a whole number.
    const QByteArray first = *platform.settings.data(textKey());
    const QRegularExpression stored(
        R"(^\{"id":"[0-9A-F-]{36}","watermarkText":"Ours","borderWidth":1,"selectFont":"Some )"
        R"(Font","fontSize":14,"opacity":50\.0,"rotation":0\.0,"margin":0\.0,"size":300\}$)");
    EXPECT_TRUE(stored.match(QString::fromUtf8(first)).hasMatch()) << first.toStdString();
    // A second save with nothing changed must still produce different bytes, because the id is new
    // each time.
    text.save();
    const QByteArray second = *platform.settings.data(textKey());
    EXPECT_NE(first, second);
    // `{"id":"` is 7 bytes, the id 36 and its closing quote 1, so everything from byte 44 on is
    // the unchanged rest of the record.
    EXPECT_EQ(first.mid(44), second.mid(44));

    // With no pictures, the saved picture record leaves out the `selectedImage` key entirely
    // rather than storing an empty value.
    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    picture.save();
    const auto record = readRecord<ImagesWatermarkSettings>(pictureKey());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->selectedImage, std::nullopt);
    EXPECT_FALSE(platform.settings.data(pictureKey())->contains("selectedImage"));
}

// The expected pairs fit integer `count / 3 + 1`: 0 and 2 give 1, 3 gives 2, 6 gives 3, and 25
// pictures later give 9. An absent list gives 1.
TEST_F(WatermarkSettings, ImageRowCountFollowsThePictureCount) {
    JoinImagesWatermarkSettingsWithImage picture;
    picture.updateImageRowCount();
    EXPECT_EQ(picture.imageRowCount(), 1);
    for (const auto& [count, rows] :
         std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {3, 2}, {6, 3}}) {
        // Only the count matters here, so every item names the same non-existent "/x".
        picture.setImages(std::vector<WatermarkImageItem>(count, WatermarkImageItem{"/x"}));
        picture.updateImageRowCount();
        EXPECT_EQ(picture.imageRowCount(), rows) << count;
    }
}

// Of four chosen files, a real PNG and a real JPG are copied in. A 600 KB file and one that is not
// a picture are refused, and one alert counts them.
TEST_F(WatermarkSettings, AddImagesCopiesAcceptableFilesAndCountsTheRest) {
    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    const QString first = writeImage(scratch("first.png"), 8, 4, Qt::red);
    QFile big(scratch("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 600 * 1024 = 614400 bytes, above the 512KB named in the alert.
    big.write(QByteArray(600 * 1024, 'x'));
    big.close();
    const QString second = writeImage(scratch("second.JPG"), 8, 4, Qt::blue);
    QFile broken(scratch("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Queued before `addImages()`, which opens the panel and takes this answer.
    platform.dialogs.answerOpenPanel({first.toStdString(), scratch("big.png").toStdString(),
                                      second.toStdString(), scratch("broken.png").toStdString()});

    picture.addImages();

    // Exactly one panel is opened per `addImages()` call. Its options allow several files and no
    // folders, limited to three extensions.
    ASSERT_EQ(platform.dialogs.openPanels().size(), 1u);
    const auto panel = platform.dialogs.openPanels().front();
    EXPECT_EQ(panel.message, platform::localized("Global.ChoiceFile"));
    EXPECT_EQ(panel.fileTypes, (std::vector<std::string>{"png", "jpg", "jpeg"}));
    EXPECT_TRUE(panel.allowsMultipleSelection);
    EXPECT_FALSE(panel.canChooseDirectories);

    ASSERT_TRUE(picture.images());
    ASSERT_EQ(picture.images()->size(), 2u);
    // Copies are renamed to an uppercase UUID and keep the original extension as typed, so ".JPG"
    // stays uppercase.
    const QRegularExpression copyName(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(png|JPG)$");
    for (const auto& item : *picture.images()) {
        EXPECT_EQ(QFileInfo(item.filePath).absolutePath(), watermarksFolder());
        EXPECT_TRUE(copyName.match(QFileInfo(item.filePath).fileName()).hasMatch())
            << item.filePath.toStdString();
        EXPECT_TRUE(QFile::exists(item.filePath));
    }
    // Copies keep the order of choice: the JPG chosen after the first PNG comes second.
    EXPECT_TRUE(picture.images()->at(1).filePath.endsWith(".JPG"));
    // Adding selects the first picture and stores the record at once, without a call to `save()`.
    EXPECT_EQ(picture.selectedImage(), picture.images()->front());
    EXPECT_EQ(picture.imageRowCount(), 1);
    const auto stored = readRecord<ImagesWatermarkSettings>(pictureKey());
    ASSERT_TRUE(stored && stored->selectedImage);
    EXPECT_EQ(QString::fromStdString(*stored->selectedImage), picture.images()->front().filePath);

    const auto alerts = platform.dialogs.shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, platform::localized("Global.Error.Title"));
    EXPECT_NE(alerts[0].message.find("2 file(s)"), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[0].message.find("512KB"), std::string::npos);
}

// When copying fails, the chosen pictures are left out, the earlier list and selection remain, and
// one alert counts the failures.
TEST_F(WatermarkSettings, APictureThatCannotBeCopiedIsNotAddedAndTheUserIsTold) {
    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    const QString kept = writeImage(scratch("kept.png"), 8, 4, Qt::red);
    platform.dialogs.answerOpenPanel({kept.toStdString()});
    picture.addImages();
    ASSERT_EQ(picture.images()->size(), 1u);
    const WatermarkImageItem first = picture.images()->front();
    // A file where the folder was: no copy can be made there, whoever runs the test.
    ASSERT_TRUE(QDir(watermarksFolder()).removeRecursively());
    QFile blocker(watermarksFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString a = writeImage(scratch("a.png"), 8, 4, Qt::green);
    const QString b = writeImage(scratch("b.png"), 8, 4, Qt::blue);
    platform.dialogs.answerOpenPanel({a.toStdString(), b.toStdString()});

    // The file helper prints one line per failed copy: two pictures give two lines.
    testing::internal::CaptureStdout();
    picture.addImages();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to copy file.\nFailed to copy file.\n");

    // The list keeps the earlier item even though its folder is gone, and the stored selection
    // still names it.
    EXPECT_EQ(picture.images(), std::vector<WatermarkImageItem>{first});
    EXPECT_EQ(picture.selectedImage(), first);
    const auto stored = readRecord<ImagesWatermarkSettings>(pictureKey());
    ASSERT_TRUE(stored && stored->selectedImage);
    EXPECT_EQ(QString::fromStdString(*stored->selectedImage), first.filePath);
    const auto alerts = platform.dialogs.shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, platform::localized("Global.Error.Title"));
    EXPECT_EQ(alerts[0].message,
              "2 picture(s) could not be copied into the watermark folder and were not added.");
}

// A watermark folder that the rule refuses (here a link to another folder of the user's, which
// holds a picture) is neither listed, written in nor deleted from: the log says why, and adding
// pictures tells the user that none could be copied.
TEST_F(WatermarkSettings, AFolderTheRuleRefuses_IsNotUsedAndTheUserIsTold) {
    // The linked-to folder holds a picture, so listing through the link would show it and deleting
    // through it would remove it.
    const QString victim = scratch("victim");
    const QString kept = writeImage(victim + "/kept.png", 2, 2, Qt::red);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(watermarksFolder()).absolutePath()));
    // The watermark folder's parent is made first so the link can take the folder's place.
    ASSERT_TRUE(QFile::link(victim, watermarksFolder()));

    JoinImagesWatermarkSettingsWithImage picture;
    test::LogCapture log;
    testing::internal::CaptureStdout();
    // Load refuses the link: it prints the directory failure, logs the single reason, and lists no
    // pictures, not kept.png.
    picture.load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create directory.\n");
    EXPECT_EQ(picture.images(), std::vector<WatermarkImageItem>{});
    EXPECT_EQ(picture.selectedImage(), std::nullopt);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "keep no watermark pictures: no private folder for them (" +
                  watermarksFolder().toStdString() +
                  ": it is a link, and the program's own folders are never reached through one; "
                  "move it aside)"});

    const QString added = writeImage(scratch("added.png"), 2, 2, Qt::blue);
    platform.dialogs.answerOpenPanel({added.toStdString()});
    picture.addImages();
    EXPECT_EQ(picture.images(), std::vector<WatermarkImageItem>{});
    const auto alerts = platform.dialogs.shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message,
              "1 picture(s) could not be copied into the watermark folder and were not added.");

    // Deleting by the path through the link must leave both the victim's picture and the link
    // itself in place.
    picture.deleteImage(WatermarkImageItem{watermarksFolder() + "/kept.png"});
    EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"kept.png"});
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFileInfo(watermarksFolder()).isSymLink());
}

// What a folder holds, not through links: each path with its mode (in octal) and what it holds (a
// link's target, a file's bytes by their hash).
std::map<std::string, std::string> snapshotOf(const QString& folder) {
    namespace fs = std::filesystem;
    // Uses `lstat` so a link is described, not followed. The mode is printed in octal, so a 0755
    // directory reads "40755" and a 0644 file "100644" followed by its SHA-1.
    const auto described = [](const fs::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return std::string("missing");
        }
        std::string what = QString::number(info.st_mode, 8).toStdString();
        std::error_code error;
        if (S_ISLNK(info.st_mode)) {
            what += " -> " + fs::read_symlink(path, error).string();
        } else if (S_ISREG(info.st_mode)) {
            QFile file(QString::fromStdString(path.string()));
            what += " " + (file.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                     .toHex()
                                     .toStdString()
                               : std::string("unreadable"));
        }
        return what;
    };
    // `encodeName` gives the path's bytes as the filesystem expects them, so names that are not
    // UTF-8 still resolve.
    const fs::path base = QFile::encodeName(folder).toStdString();
    // "." records the folder itself, so a change to its own mode or type also shows.
    std::map<std::string, std::string> found{{".", described(base)}};
    std::error_code error;
    // The error-code form ends the walk quietly on a failure. By default the iterator does not
    // descend through directory links.
    for (fs::recursive_directory_iterator entry(base, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // Keys are relative to the folder, so snapshots of the same folder taken before and after
        // compare directly.
        found[entry->path().lexically_relative(base).string()] = described(entry->path());
    }
    return found;
}

// The listed pictures' files; none without a list.
std::vector<std::string> pathsOf(const std::optional<std::vector<WatermarkImageItem>>& items) {
    std::vector<std::string> paths;
    // An absent list is treated as empty, so absent and empty compare equal to `{}`.
    for (const auto& item : items.value_or(std::vector<WatermarkImageItem>{})) {
        paths.push_back(item.filePath.toStdString());
    }
    return paths;
}

// Permission bits including setuid, setgid and sticky, of the path itself and not a link's target;
// 0 when the path cannot be examined.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// An ASSERT failing here returns only from this helper, and the calling test goes on and reports
// its own failures after it.
void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// A watermark folder found in place is judged as the settings folder is. The user's own layouts
// (made under the umask 022, or 002 with a private group; reached through a dotfiles folder
// linked in) are listed and closed to others. One that someone else may change (everyone, with or
// without the sticky bit, another group, another user through its access list) is refused as it
// is: nothing someone may have put there (a picture, a link to the user's private file, a folder)
// is listed, copied there or deleted, its mode stays, the log says why and adding tells the user.
TEST_F(WatermarkSettings, AFolderFoundInPlace_IsUsedOnlyWhenNobodyElseMayChangeIt) {
    // Decides whether the umask-002 layout counts as the user's own on this machine.
    const bool privateGroup = platform::systemGroups().isPrivateGroupOf(::getegid(), ::geteuid());
    // First user id at or above the current one plus 4242 that has no account, so the access list
    // names a user who cannot be anyone present.
    const uid_t stranger = [] {
        uid_t id = ::geteuid() + 4242;
        while (::getpwuid(id) != nullptr) {
            ++id;
        }
        return id;
    }();
    // Each case builds one layout and states whether the folder must be used or refused, and with
    // what reason.
    struct Case {
        const char* name;
        // Lays out the settings folder in `config` (the Watermarks folder is `folder` in it) and
        // returns where the folder really is; `elsewhere` is a folder of the user's beside it.
        std::function<QString(const QString& config, const QString& elsewhere)> arrange;
        // What the refusal says first; none: the folder is used.
        std::optional<std::string> refused;
        // Set where the layout changes the folder's group to 65534, which this test runs only as
        // root.
        bool needsRoot = false;
        // A layout of the user's only where the user's group is a private group of the user's.
        bool needsPrivateGroup = false;
    };
    // Builds config/orvane/Watermarks with orvane at 0755 and the folder at the given mode; the
    // folder is returned as its real place.
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const QString& config, const QString&) {
            const QString folder = config + "/orvane/Watermarks";
            EXPECT_TRUE(QDir().mkpath(folder));
            setMode(config + "/orvane", 0755);
            setMode(folder, mode);
            return folder;
        };
    };
    const std::vector<Case> cases{
        {"the user's own, made under the umask 022", folderWithMode(0755), std::nullopt},
        {"the user's own, made under the umask 002",
         [](const QString& config, const QString&) {
             // The umask is set for creation and restored afterwards, so later cases keep the
             // process's usual umask.
             const mode_t previous = ::umask(002);
             const QString folder = config + "/orvane/Watermarks";
             EXPECT_TRUE(QDir().mkpath(folder));
             setMode(config + "/orvane", 0775);
             setMode(folder, 0775);
             ::umask(previous);
             return folder;
         },
         std::nullopt, false, true},
        {"the user's own, in a dotfiles folder linked in as the settings folder",
         [](const QString& config, const QString& elsewhere) {
             // The real folder lies under `elsewhere`, and config/orvane is only a link to its
             // parent.
             const QString folder = elsewhere + "/dotfiles/orvane/Watermarks";
             EXPECT_TRUE(QDir().mkpath(folder));
             setMode(folder, 0755);
             EXPECT_TRUE(QDir().mkpath(config));
             EXPECT_TRUE(QFile::link(elsewhere + "/dotfiles/orvane", config + "/orvane"));
             return folder;
         },
         std::nullopt},
        {"the user's own, in a configuration folder that is a link to a dotfiles folder",
         [](const QString& config, const QString& elsewhere) {
             // Here the whole config folder is the link, so nothing of the layout lies under
             // `config` itself.
             const QString folder = elsewhere + "/dotfiles/config/orvane/Watermarks";
             EXPECT_TRUE(QDir().mkpath(folder));
             setMode(folder, 0755);
             EXPECT_TRUE(QFile::link(elsewhere + "/dotfiles/config", config));
             return folder;
         },
         std::nullopt},
        {"everyone may change it", folderWithMode(0777),
         "others may add, rename or remove what it holds (mode 0777); chmod "},
        {"everyone may change it, with the sticky bit", folderWithMode(01777),
         "others may add, rename or remove what it holds (mode 1777); chmod "},
        {"another user may change it through its access list",
         [&](const QString& config, const QString& elsewhere) {
             // Starts from a folder only the user may change, then grants the unknown user full
             // rights. The `m::rwx` mask keeps that grant effective.
             const QString folder = folderWithMode(0755)(config, elsewhere);
             const std::string list =
                 "u::rwx,u:" + std::to_string(stranger) + ":rwx,g::r-x,m::rwx,o::r-x";
             // EXPECT instead of ASSERT, because the lambda has to return a folder.
             acl_t acl = ::acl_from_text(list.c_str());
             EXPECT_NE(acl, nullptr);
             EXPECT_EQ(::acl_set_file(QFile::encodeName(folder).constData(), ACL_TYPE_ACCESS, acl),
                       0);
             ::acl_free(acl);
             return folder;
         },
         "its access list (ACL) lets user id " + std::to_string(stranger) +
             " add, rename or remove what it holds; setfacl -x u:" + std::to_string(stranger)},
        {"another group may change it",
         [&](const QString& config, const QString& elsewhere) {
             // `uid_t(-1)` leaves the owner unchanged and only the group becomes 65534, over a
             // 0775 folder that group may write.
             const QString folder = folderWithMode(0775)(config, elsewhere);
             EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), uid_t(-1), 65534), 0);
             return folder;
         },
         "its group ", true},
    };
    // Cases run one after another in the same fixture, so alerts accumulate and are counted from
    // `alertsBefore`.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases whose needs this machine or user cannot meet are skipped rather than failed.
        if ((c.needsRoot && ::geteuid() != 0) || (c.needsPrivateGroup && !privateGroup)) {
            continue;
        }
        // A fresh temporary root per case keeps layouts from seeing one another.
        QTemporaryDir root;
        const QString config = root.filePath("config");
        const QString elsewhere = root.filePath("elsewhere");
        // A private file outside the folder, later the target of a planted link.
        const QString secret = writeImage(elsewhere + "/private/secret.png", 2, 2, Qt::black);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config).constData(), 1);
        // `folder` is the real place and may differ from `shown` when a link is in the way.
        const QString folder = c.arrange(config, elsewhere);
        const QString shown = config + "/orvane/Watermarks";
        // Present in both used and refused folders: listed in the first, never listed in the
        // second.
        writeImage(folder + "/p.png", 2, 2, Qt::red);
        // Only refused folders get a link to the secret and a planted subfolder.
        if (c.refused) {
            // What someone else may have put there.
            ASSERT_TRUE(QFile::link(secret, folder + "/secret.png"));
            ASSERT_TRUE(QDir(folder).mkdir("planted"));
            writeImage(folder + "/planted/q.png", 2, 2, Qt::green);
        }
        // Snapshots taken before loading show afterwards that nothing inside either folder
        // changed, not even a mode.
        const auto before = snapshotOf(elsewhere);
        const auto folderBefore = snapshotOf(folder);
        const std::size_t alertsBefore = platform.dialogs.shownAlerts().size();

        JoinImagesWatermarkSettingsWithImage picture;
        test::LogCapture log;
        testing::internal::CaptureStdout();
        picture.load();
        const std::string printed = testing::internal::GetCapturedStdout();
        const auto logged = log.messages();

        // A used folder: nothing printed or logged, p.png listed under the path the program sees,
        // and the folder closed to others (0700).
        if (!c.refused) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(logged, std::vector<std::string>{});
            EXPECT_EQ(pathsOf(picture.images()),
                      std::vector<std::string>{(shown + "/p.png").toStdString()});
            EXPECT_EQ(modeOf(folder), 0700u);
            continue;
        }
        // A refused folder prints the directory failure and lists and selects nothing.
        EXPECT_EQ(printed, "Failed to create directory.\n");
        EXPECT_EQ(pathsOf(picture.images()), std::vector<std::string>{});
        EXPECT_EQ(picture.selectedImage(), std::nullopt);
        // The log line starts with this fixed text and the case's reason; the advice after it is
        // only checked for ending with the folder's path and a ")".
        const std::string line = "keep no watermark pictures: no private folder for them (" +
                                 shown.toStdString() + ": " + *c.refused;
        // Exactly one message, each checked in the loop so that any mismatch is shown.
        EXPECT_EQ(logged.size(), 1u);
        for (const auto& message : logged) {
            EXPECT_EQ(message.substr(0, line.size()), line);
            EXPECT_TRUE(message.ends_with(" " + shown.toStdString() + ")")) << message;
        }

        // Adding one picture and deleting the plain file, the planted link and the planted folder
        // must all leave the refused folder untouched.
        const QString added = writeImage(scratch("added.png"), 2, 2, Qt::blue);
        platform.dialogs.answerOpenPanel({added.toStdString()});
        picture.addImages();
        for (const char* name : {"p.png", "secret.png", "planted"}) {
            picture.deleteImage(WatermarkImageItem{shown + "/" + name});
        }
        EXPECT_EQ(pathsOf(picture.images()), std::vector<std::string>{});
        const auto alerts = platform.dialogs.shownAlerts();
        EXPECT_EQ(alerts.size(), alertsBefore + 1);
        // Guarded, so `back()` is never taken on an unchanged alert list.
        if (alerts.size() > alertsBefore) {
            EXPECT_EQ(alerts.back().message,
                      "1 picture(s) could not be copied into the watermark "
                      "folder and were not added.");
        }
        // The folder and the secret's folder match their snapshots: nothing added, removed,
        // re-linked or re-moded.
        EXPECT_EQ(snapshotOf(folder), folderBefore);
        EXPECT_EQ(snapshotOf(elsewhere), before);
    }
}

// With 20 pictures present, five more are all added, reaching 25 and 9 rows. With 25, a second add
// takes none and shows no alert, and a cancelled panel changes nothing.
TEST_F(WatermarkSettings, AddImagesStopsAtTwentyOnePictures) {
    for (int i = 0; i < 20; ++i) {
        writeImage(watermarksFolder() + QString("/p%1.png").arg(i), 2, 2, Qt::red);
    }
    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    std::vector<std::string> chosen;
    for (int i = 0; i < 5; ++i) {
        chosen.push_back(
            writeImage(scratch(QString("c%1.png").arg(i)), 2, 2, Qt::blue).toStdString());
    }
    platform.dialogs.answerOpenPanel(chosen);
    picture.addImages();
    EXPECT_EQ(picture.images()->size(), 25u);
    EXPECT_EQ(picture.imageRowCount(), 9);

    platform.dialogs.answerOpenPanel(chosen);
    picture.addImages();
    EXPECT_EQ(picture.images()->size(), 25u);
    EXPECT_TRUE(platform.dialogs.shownAlerts().empty());

    platform.dialogs.cancelOpenPanel();
    picture.addImages();
    EXPECT_EQ(picture.images()->size(), 25u);
}

// Extensions are checked as plain text: a valid PNG named "odd.p g" or with no extension is
// refused.
TEST_F(WatermarkSettings, AcceptableFilesHaveAPlainExtension) {
    EXPECT_TRUE(JoinImagesWatermarkSettingsWithImage::isAcceptableImageFile(
        writeImage(scratch("ok.jpeg"), 1, 1, Qt::red)));
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The format is given explicitly because Qt cannot take it from these names.
    ASSERT_TRUE(image.save(scratch("odd.p g"), "PNG"));
    EXPECT_FALSE(JoinImagesWatermarkSettingsWithImage::isAcceptableImageFile(scratch("odd.p g")));
    ASSERT_TRUE(image.save(scratch("noextension"), "PNG"));
    EXPECT_FALSE(
        JoinImagesWatermarkSettingsWithImage::isAcceptableImageFile(scratch("noextension")));

    // A file that cannot be measured is logged, not printed, and then fails to load.
    test::LogCapture log;
    testing::internal::CaptureStdout();
    // A missing file cannot be measured: the check returns false, prints nothing, and logs one
    // line starting "Error: ".
    EXPECT_FALSE(JoinImagesWatermarkSettingsWithImage::isAcceptableImageFile(scratch("gone.png")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error: ", 0), 0u) << messages[0];
}

// Deleting works only on files inside the watermark folder: paths outside it, or leading out of
// it, are refused and logged.
TEST_F(WatermarkSettings, DeleteRemovesOnlyFilesInsideTheFolder) {
    const QString a = writeImage(watermarksFolder() + "/a.png", 2, 2, Qt::red);
    const QString outside = writeImage(scratch("keep.png"), 2, 2, Qt::red);
    JoinImagesWatermarkSettingsWithImage picture;
    picture.load();
    ASSERT_EQ(picture.selectedImage(), WatermarkImageItem{a});

    testing::internal::CaptureStdout();
    // Deleting the listed picture removes the file and the list entry silently, but leaves the
    // selection and the stored record as they were.
    picture.deleteImage(WatermarkImageItem{a});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(picture.images(), std::vector<WatermarkImageItem>{});
    // The selection is left naming the deleted file; drawing then finds no picture.
    EXPECT_EQ(picture.selectedImage(), WatermarkImageItem{a});
    EXPECT_TRUE(platform.settings.data(pictureKey()));

    test::LogCapture log;
    testing::internal::CaptureStdout();
    // A path that starts inside the folder but climbs out with ".." is refused like a plain
    // outside path.
    picture.deleteImage(
        WatermarkImageItem{watermarksFolder() + "/../../" + QFileInfo(outside).absoluteFilePath()});
    picture.deleteImage(WatermarkImageItem{outside});
    // Deleting `a` again reaches the file helper, which prints its failure because the file is
    // already gone.
    picture.deleteImage(WatermarkImageItem{a});
    // The refusals are logged; the file helper tells the terminal that the deleted file is gone.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to remove file.\n");
    // One log line per refused path outside the folder; the outside file survives both.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Failed to remove file.", "Failed to remove file."}));
    EXPECT_TRUE(QFile::exists(outside));
}

}  // namespace
}  // namespace orvane
