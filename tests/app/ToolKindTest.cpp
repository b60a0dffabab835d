/*
 * Tests that tool kinds convert exactly to and from their URL, raw-value and JSON text, that the
 * registry keeps one live model per kind name, and that the base tool view model starts idle and
 * reports busy and prompt changes. Each test builds its own cases and models, so no state is
 * shared between them.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/BaseToolViewModel.h"
#include "app/ToolKind.h"
#include "app/ToolRegistry.h"
#include "platform/Json.h"
#include "platform/Localization.h"

namespace orvane {
namespace {

// Only the lowercase scheme followed directly by a raw value is read. The name after the scheme
// matches case-insensitively, so "designtoolsviewmodel" maps, but a trailing slash, query,
// fragment, leading space or partial name yields nullopt.
TEST(ToolKind, FromUrlText) {
    struct Case {
        const char* url;
        std::optional<ToolKind> kind;
    };
    const std::vector<Case> cases{
        {"orvane://DesignToolsViewModel", ToolKind::designTools},
        {"orvane://designtoolsviewmodel", ToolKind::designTools},
        {"orvane://EXPORTIMAGEPRESENTATIONVIEWMODEL", ToolKind::exportImagePresentation},
        {"orvane://ExportImagesViewModel", ToolKind::exportImages},
        {"orvane://JoinImagesViewModel", ToolKind::joinImages},
        {"ORVANE://DesignToolsViewModel", std::nullopt},
        {"Orvane://JoinImagesViewModel", std::nullopt},
        {"orvane://JoinImagesViewModel/", std::nullopt},
        {"orvane://JoinImagesViewModel?x=1", std::nullopt},
        {"orvane://JoinImagesViewModel#top", std::nullopt},
        {"orvane://JoinImages", std::nullopt},
        {"orvane://", std::nullopt},
        {"orvane:JoinImagesViewModel", std::nullopt},
        {"https://orvane://JoinImagesViewModel", std::nullopt},
        {" orvane://JoinImagesViewModel", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toolKindFromUrl(c.url), c.kind) << c.url;
    }
}

TEST(ToolKind, RawValuesTitleKeysAndExactReading) {
    const std::vector<std::pair<ToolKind, std::pair<const char*, const char*>>> cases{
        {ToolKind::designTools, {"DesignToolsViewModel", "ToolKind.DesignTools"}},
        {ToolKind::exportImages, {"ExportImagesViewModel", "ToolKind.ExportImages"}},
        {ToolKind::exportImagePresentation,
         {"ExportImagePresentationViewModel", "ToolKind.ExportImagePresentation"}},
        {ToolKind::joinImages, {"JoinImagesViewModel", "ToolKind.JoinImages"}},
    };
    // Rows must follow allCases order, because index i checks both the order and the texts.
    ASSERT_EQ(allCases<ToolKind>().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [kind, texts] = cases[i];
        EXPECT_EQ(allCases<ToolKind>()[i], kind);
        EXPECT_EQ(rawValue(kind), texts.first);
        EXPECT_EQ(titleKey(kind), texts.second);
        // JSON writes the raw value, not the title key.
        EXPECT_EQ(json::write(kind), texts.first);
    }
    // Unlike URL reading, fromRawValue is case-sensitive, so a lowercase first letter fails.
    EXPECT_FALSE(fromRawValue<ToolKind>("joinImagesViewModel"));
    EXPECT_EQ(fromRawValue<ToolKind>("JoinImagesViewModel"), ToolKind::joinImages);
}

// Counts refresh calls so a test can see the override replace the base hook.
class CountingTool : public BaseToolViewModel {
public:
    using BaseToolViewModel::BaseToolViewModel;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

TEST(ToolRegistry, LaterEntriesReplaceEarlierOnesAndGoneModelsAreNotFound) {
    ToolRegistry registry;
    auto first = std::make_unique<CountingTool>(ToolKind::joinImages);
    auto second = std::make_unique<CountingTool>(ToolKind::joinImages);
    registry.enter(*first);
    EXPECT_EQ(registry.find("JoinImagesViewModel"), first.get());
    // A second model of the same kind replaces the first under the same raw-value name.
    registry.enter(*second);
    EXPECT_EQ(registry.find("JoinImagesViewModel"), second.get());
    EXPECT_EQ(registry.find("joinImagesViewModel"), nullptr);
    // Once the entered model is destroyed, find returns null for its name.
    second.reset();
    EXPECT_EQ(registry.find("JoinImagesViewModel"), nullptr);
}

TEST(BaseToolViewModel, CreationAndBusyAndPromptSetters) {
    const QDateTime before = QDateTime::currentDateTime();
    BaseToolViewModel model(ToolKind::exportImages);
    EXPECT_EQ(model.kind(), ToolKind::exportImages);
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(model.isShowPrompt());
    EXPECT_TRUE(model.promptMsg().isEmpty());
    // Creation stamps lastUpdateTime no earlier than the time taken just before construction.
    EXPECT_GE(model.lastUpdateTime(), before);

    QSignalSpy busy(&model, &BaseToolViewModel::isBusyChanged);
    model.setBusy(true, "Global.OK");
    EXPECT_TRUE(model.isBusy());
    // The prompt text is localized from the key; an unknown key is shown as the key itself.
    EXPECT_EQ(model.promptMsg().toStdString(), platform::localized("Global.OK"));
    model.setPrompt(true, "No.Such.Key");
    EXPECT_TRUE(model.isShowPrompt());
    EXPECT_EQ(model.promptMsg(), "No.Such.Key");
    model.setIsBusy(true);
    // Two isBusyChanged emissions are expected across the three setter calls above.
    EXPECT_EQ(busy.count(), 2);
    // The base hooks do nothing.
    model.refresh();
    model.check();
}

}  // namespace
}  // namespace orvane
