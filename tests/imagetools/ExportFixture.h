#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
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

// The two export tools. Their Export flows are the same up to the panel, but for the slide size,
// which only the images tool asks for (to scale its pictures); it asks for a folder with an open
// panel, the presentation tool for a file with a save panel.
enum class ExportTool { images, presentation };

// A case of an Export action that stops before any job is queued, for both export tools. Each case
// gets a fresh platform, ready for PowerPoint, that `arrange` may spoil.
struct StopCase {
    // The host operations asked for, in order, by each tool; none: the tool has no such stop.
    struct Operations {
        std::optional<std::vector<std::string>> images = std::nullopt;
        std::optional<std::vector<std::string>> presentation = std::nullopt;
    };

    const char* name = "";
    std::function<void(TestPlatform&, FakeExportHost&, ExportTool)> arrange = {};
    Operations operations = {};
    // The alerts shown by the tool itself.
    std::vector<ScriptedDialogs::ShownAlert> shown = {};
    // The alerts of the host readiness check.
    std::size_t readinessAlerts = 0;
    // The panels of the tool's own kind shown; the other kind is never shown.
    std::size_t panels = 0;
};

inline const ScriptedDialogs::ShownAlert kNoPresentationAlert{"Something went wrong",
                                                              "Open a presentation first."};
inline const ScriptedDialogs::ShownAlert kNoSlidesAlert{
    "Something went wrong", "None of the chosen slides is in the presentation."};

// Every way the Export flow of the two tools stops before its job.
inline const std::vector<StopCase>& exportStopCases() {
    using Names = std::vector<std::string>;
    // All that each tool asks the host before its panel.
    const Names imagesBeforePanel{"hasOpenPresentation", "getSlideSize", "getSlideIndices"};
    const Names presentationBeforePanel{"hasOpenPresentation", "getSlideIndices"};
    static const std::vector<StopCase> cases{
        {.name = "no host chosen",
         .arrange =
             [](TestPlatform& p, FakeExportHost&, ExportTool) {
                 setCurrentApplicationKind(ApplicationKind::none);
                 p.chooseHost("none");
             },
         .operations = {.images = Names{}, .presentation = Names{}},
         .readinessAlerts = 1},
        {.name = "Keynote chosen but not installed",
         .arrange =
             [](TestPlatform& p, FakeExportHost&, ExportTool) {
                 setCurrentApplicationKind(ApplicationKind::keynote);
                 p.chooseHost("keynote");
             },
         .operations = {.images = Names{}, .presentation = Names{}},
         .readinessAlerts = 1},
        {.name = "no open presentation",
         .arrange = [](TestPlatform&, FakeExportHost& fake,
                       ExportTool) { fake.openPresentation = false; },
         .operations = {.images = Names{"hasOpenPresentation"},
                        .presentation = Names{"hasOpenPresentation"}},
         .shown = {kNoPresentationAlert}},
        {.name = "no slide size",
         .arrange = [](TestPlatform&, FakeExportHost& fake, ExportTool) { fake.slideSize.reset(); },
         .operations = {.images = Names{"hasOpenPresentation", "getSlideSize"}}},
        {.name = "a slide without width",
         .arrange = [](TestPlatform&, FakeExportHost& fake,
                       ExportTool) { fake.slideSize = QSizeF(0, 540); },
         .operations = {.images = Names{"hasOpenPresentation", "getSlideSize"}}},
        {.name = "the query fails",
         .arrange = [](TestPlatform&, FakeExportHost& fake,
                       ExportTool) { fake.slideIndices.reset(); },
         .operations = {.images = imagesBeforePanel, .presentation = presentationBeforePanel},
         .shown = {kNoSlidesAlert}},
        {.name = "no slides found",
         .arrange = [](TestPlatform&, FakeExportHost& fake,
                       ExportTool) { fake.slideIndices = std::vector<std::int32_t>{}; },
         .operations = {.images = imagesBeforePanel, .presentation = presentationBeforePanel},
         .shown = {kNoSlidesAlert}},
        {.name = "the panel is cancelled",
         .arrange =
             [](TestPlatform& p, FakeExportHost&, ExportTool tool) {
                 if (tool == ExportTool::images) {
                     p.dialogs.cancelOpenPanel();
                 } else {
                     p.dialogs.cancelSavePanel();
                 }
             },
         .operations = {.images = imagesBeforePanel, .presentation = presentationBeforePanel},
         .panels = 1},
        {.name = "the panel gives no place",
         .arrange =
             [](TestPlatform& p, FakeExportHost&, ExportTool tool) {
                 if (tool == ExportTool::images) {
                     p.dialogs.answerOpenPanel({});
                 } else {
                     p.dialogs.answerSavePanel("");
                 }
             },
         .operations = {.images = imagesBeforePanel, .presentation = presentationBeforePanel},
         .panels = 1},
    };
    return cases;
}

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

    // A fresh platform (made by the test, so that it is the one in use) with PowerPoint chosen,
    // current and installed.
    void readyPowerPoint(TestPlatform& fresh) {
        useHost(ApplicationKind::powerPoint);
        fresh.chooseHost("powerPoint");
        fresh.installPowerPoint();
    }

    HostPicker picker(const FakeExportHost& fake) const {
        return [&fake]() -> const AppleScriptBase& { return fake; };
    }

    // A view model that asks the fake, its busy states recorded.
    template <class Model>
    std::unique_ptr<Model> makeModel(const FakeExportHost& fake) {
        auto model = std::make_unique<Model>(picker(fake));
        recordBusy(*model);
        return model;
    }

    // Runs the Export action, whose panel answer the test has set, and waits for the job: its
    // outcome, or none when no job ended.
    template <class Model>
    static std::optional<bool> runToEnd(Model& model) {
        QSignalSpy finished(&model, &Model::exportFinished);
        model.runExport();
        if (!finished.wait(20000) || finished.isEmpty()) {
            return std::nullopt;
        }
        return finished.first().first().toBool();
    }

    // The argument at `index` of the first call of the operation, from the recorded calls.
    static std::string argument(const FakeExportHost& fake, const std::string& operation,
                                std::size_t index) {
        for (const auto& call : fake.calls()) {
            if (call.operation == operation) {
                return call.arguments.at(index);
            }
        }
        return {};
    }

    // Runs the Export action of the tool's model for each of the tool's stop cases (after
    // `prepare`, if any) on a fresh model and checks that it stopped as the case says: no job, no
    // busy state, nothing stored.
    template <class Model>
    void expectStopsBeforeTheJob(ExportTool tool, const std::function<void(Model&)>& prepare = {}) {
        const bool openPanel = tool == ExportTool::images;
        for (const auto& c : exportStopCases()) {
            const auto& operations =
                tool == ExportTool::images ? c.operations.images : c.operations.presentation;
            if (!operations) {
                continue;
            }
            SCOPED_TRACE(c.name);
            TestPlatform fresh;
            readyPowerPoint(fresh);
            FakeExportHost fake;
            Model model(picker(fake));
            c.arrange(fresh, fake, tool);
            QSignalSpy finished(&model, &Model::exportFinished);
            if (prepare) {
                prepare(model);
            }

            model.runExport();
            QCoreApplication::processEvents();

            const std::size_t open = fresh.dialogs.openPanels().size();
            const std::size_t save = fresh.dialogs.savePanels().size();
            EXPECT_EQ(fake.operations(), *operations);
            EXPECT_EQ(fresh.dialogs.shownAlerts(), c.shown);
            EXPECT_EQ(fresh.dialogs.alerts().size(), c.readinessAlerts);
            EXPECT_EQ(openPanel ? open : save, c.panels);
            EXPECT_EQ(openPanel ? save : open, 0u);
            EXPECT_FALSE(model.isExporting());
            EXPECT_FALSE(model.isBusy());
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_FALSE(fresh.settings.data(Model::userDefaultsKey));
        }
    }

    // Saves the model's settings twice: both stored records, which must decode. Each save gives
    // the record a fresh id in UUID form.
    template <class Model>
    std::pair<json::Json, json::Json> saveTwice(const Model& model) {
        model.saveSettings();
        const auto first = stored(Model::userDefaultsKey);
        model.saveSettings();
        const auto second = stored(Model::userDefaultsKey);
        EXPECT_TRUE(first && second);
        if (!first || !second) {
            return {};
        }
        const std::string id = first->at("id").template get<std::string>();
        EXPECT_TRUE(isUuid(id)) << id;
        EXPECT_NE(second->at("id").template get<std::string>(), id);
        return {*first, *second};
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
