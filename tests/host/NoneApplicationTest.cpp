/*
 * Checks that the no-host application object answers every query with an empty, false or absent
 * value and sends no script, shows no alert and places no window, even with both hosts installed.
 * It also checks that its auto layout only places the window, and runs isPowerPointFile over a
 * table of paths. Each case builds its own TestPlatform, so recorded scripts, dialogs and files
 * start empty.
 */
#include <gtest/gtest.h>

#include "host/NoneApplication.h"
#include "host/PowerPointFile.h"
#include "support/TestPlatform.h"

namespace orvane {
namespace {

TEST(NoneApplication, AnswersWithoutSendingAnyScript) {
    test::TestPlatform platform;
    // Both hosts chosen-able and installed: still nothing may be sent.
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    platform.installKeynote();
    const auto& none = NoneApplication::shared();

    EXPECT_EQ(none.name(), "None");
    EXPECT_EQ(none.kind(), ApplicationKind::none);
    EXPECT_EQ(none.getName(), "None");
    EXPECT_EQ(none.getVersion(), "");
    EXPECT_EQ(none.getType(), "PowerPoint");
    EXPECT_EQ(none.getWindowRect(), QRectF());
    none.setWindowRect(1, 2, 3, 4);
    EXPECT_FALSE(none.hasOpenPresentation());
    EXPECT_EQ(none.getSlideSize(), std::nullopt);
    EXPECT_EQ(none.getSlideIndices(SlideRangeKind::allSlides, true, {1, 2}, true), std::nullopt);
    EXPECT_EQ(none.exportTemporaryPdf(), "");
    EXPECT_FALSE(none.exportPdf("/tmp/x.pdf"));
    EXPECT_EQ(none.convertPdfToImages("/tmp/x.pdf", "/tmp", std::nullopt, "p", 1.0), std::nullopt);
    // Nothing is created, so it does not claim it was.
    EXPECT_FALSE(none.createPresentationFromImages({"/tmp/1.png"}, "/tmp/x.pptx"));
    EXPECT_FALSE(none.insertSlidesFromFile("/tmp/x.pptx", true));
    EXPECT_FALSE(none.insertShapeFromFile("/tmp/x.pptx"));
    EXPECT_FALSE(none.openAsNewPresentation("/tmp/x.pptx"));
    EXPECT_FALSE(none.insertPictureFromFile("/tmp/x.png"));

    // These checks come after every call above, so a script compiled, an alert shown or a window
    // placed by any of them would show up here.
    EXPECT_TRUE(platform.scripts.compiled().empty());
    EXPECT_TRUE(platform.dialogs.alerts().empty());
    EXPECT_TRUE(platform.dialogs.placements().empty());
}

TEST(NoneApplication, AutoLayoutOnlyPlacesTheWindowAndKeepsTheKeyLevel) {
    test::TestPlatform platform;
    platform.dialogs.setKeyLevel(platform::WindowLevel::floating);
    NoneApplication::shared().autoLayout(nullptr, 0, true);
    using Placement = test::ScriptedDialogs::Placement;
    // Exactly one placement is recorded, and it carries the same three arguments passed to
    // autoLayout.
    EXPECT_EQ(platform.dialogs.placements(), (std::vector<Placement>{{nullptr, 0, true}}));
    // The only level change recorded is back to the floating level set before the call, so the key
    // window keeps its level.
    EXPECT_EQ(platform.dialogs.levelChanges(),
              std::vector<platform::WindowLevel>{platform::WindowLevel::floating});
    EXPECT_TRUE(platform.scripts.compiled().empty());
}

TEST(PowerPointFile, NeedsAnExistingItemWithAnExactExtension) {
    struct Case {
        const char* path;
        bool exists;
        bool expected;
    };
    // The table shows the extension match is case-sensitive (A.PPTX fails) and must end the path
    // (a.pptx.zip fails). It needs a name before the dot (pptx alone fails), accepts a trailing
    // slash (folder.pot/ passes) and requires the item to exist.
    const std::vector<Case> cases{
        {"/tmp/dl/a.pptx", true, true},      {"/tmp/dl/a.ppt", true, true},
        {"/tmp/dl/a.potx", true, true},      {"/tmp/dl/a.pot", true, true},
        {"/tmp/dl/folder.pot/", true, true}, {"/tmp/dl/A.PPTX", true, false},
        {"/tmp/dl/a.pptx", false, false},    {"/tmp/dl/a.key", true, false},
        {"/tmp/dl/pptx", true, false},       {"/tmp/dl.pptx/readme", true, false},
        {"/tmp/dl/a.pptx.zip", true, false},
    };
    for (const auto& c : cases) {
        // A fresh platform per case, so a file added for one case does not exist in the next.
        test::TestPlatform platform;
        if (c.exists) {
            platform.files.add(c.path);
        }
        EXPECT_EQ(isPowerPointFile(c.path), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace orvane
