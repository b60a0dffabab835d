#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/BaseToolViewModel.h"
#include "host/ApplicationKind.h"
#include "imagetools/FakeExportHost.h"
#include "imagetools/HostPicker.h"
#include "platform/Json.h"
#include "support/TestPlatform.h"

namespace orvane::test {

// A ready PowerPoint (chosen, current and installed) answered by a fake host, a folder for the
// output, and the busy states a tool view model went through.
class ExportFixture : public ::testing::Test {
protected:
    using Busy = std::pair<bool, std::string>;

    ExportFixture() {
        EXPECT_TRUE(output.isValid());
        useHost(ApplicationKind::powerPoint);
    }
    ~ExportFixture() override { setCurrentApplicationKind(ApplicationKind::powerPoint); }

    void useHost(ApplicationKind kind) {
        setCurrentApplicationKind(kind);
        platform.chooseHost(std::string(rawValue(kind)));
        if (kind == ApplicationKind::powerPoint) {
            platform.installPowerPoint();
        } else if (kind == ApplicationKind::keynote) {
            platform.installKeynote();
        }
    }

    HostPicker picker(const FakeExportHost& fake) const {
        return [&fake]() -> const AppleScriptBase& { return fake; };
    }

    void recordBusy(BaseToolViewModel& model) {
        QObject::connect(&model, &BaseToolViewModel::promptMsgChanged, &model,
                         [this, &model](const QString& message) {
                             busy.emplace_back(model.isBusy(), message.toStdString());
                         });
    }

    std::string path(const std::string& name) const {
        return (std::filesystem::path(output.path().toStdString()) / name).string();
    }

    // A file left from an earlier export, written well before this test.
    void writeOldFile(const std::string& file, const std::string& content) const {
        std::ofstream(file) << content;
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    static QSize imageSize(const std::string& file) {
        return QImage(QString::fromStdString(file)).size();
    }

    std::optional<json::Json> stored(const char* key) const {
        const auto data = platform.settings.data(key);
        if (!data) {
            return std::nullopt;
        }
        return json::parse(data->toStdString());
    }

    static bool isUuid(const std::string& text) {
        static const std::string pattern = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
        if (text.size() != pattern.size()) {
            return false;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const bool ok =
                pattern[i] == '-' ? c == '-' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    TestPlatform platform;
    QTemporaryDir output;
    FakeExportHost host;
    std::vector<Busy> busy;
};

inline const std::vector<std::pair<bool, std::string>> kBusyTexts{
    {true, "Exporting the slides…"}, {true, "Making the images…"}, {false, ""}};

}  // namespace orvane::test
