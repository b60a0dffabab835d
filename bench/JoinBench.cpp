// orvane-join-bench WIDTH OUT.jpg PAGE.png...
//
// Joins the page images the way the join tool exports them with its default settings (header
// and footer, one column, the default margins and background, the default text watermark) at a
// page width of WIDTH pixels, and writes the JPEG as the export does. The slide aspect is the
// first page image's. Exit 0 on success, 1 with a message on the standard error otherwise;
// nothing on the standard output, so that it can be timed next to
// `vips arrayjoin "PAGE.png..." OUT.jpg[Q=100] --across 1`.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>
#include <QStringList>

#include "imagetools/JoinImagesSettings.h"
#include "imagetools/WatermarkDrawing.h"
#include "platform/Services.h"
#include "platform/WholeNumber.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "orvane-join-bench: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        return fail("usage: orvane-join-bench WIDTH OUT.jpg PAGE.png...");
    }
    const auto width = orvane::platform::wholeNumber<int>(argv[1]);
    if (!width || *width < 1) {
        return fail("WIDTH must be a whole number of pixels");
    }
    const std::string output = argv[2];
    QStringList pages;
    for (int i = 3; i < argc; ++i) {
        pages << QString::fromLocal8Bit(argv[i]);
    }

    // The text watermark draws with fonts; no window is shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    // The tool's defaults, not whatever this user has stored.
    auto store = orvane::platform::SettingsStore::inMemory();
    orvane::platform::ScopedServices scope({&store});

    const QSize first = QImageReader(pages.front()).size();
    if (first.isEmpty()) {
        return fail("cannot read " + pages.front().toStdString());
    }
    orvane::JoinImagesSettings settings;
    orvane::JoinImagesUiSettings& ui = *settings.uiSettings();
    ui.setPropertyChanged({});
    ui.setImageWidth(*width);
    settings.chooseWatermarkSetting(settings.patternSettings());
    settings.setHeightDivideWidth(double(first.height()) / first.width());
    settings.setItems(pages);
    settings.calculateSize();
    if (!settings.isSizeValid()) {
        return fail("the joined image would be too large");
    }

    const QImage image =
        orvane::JoinImagesSettings::composeImage(settings.snapshot(), pages, false);
    const auto bytes = orvane::jpegData(image);
    QSaveFile file(QString::fromStdString(output));
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() ||
        !file.commit()) {
        return fail("cannot write " + output);
    }
    return 0;
}
