#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QUrl>

#include "bridge/FakeJsPage.h"
#include "bridge/PageDownloads.h"

namespace orvane {
namespace {

using test::FakeJsPage;

// The ways a page can go away, and the ways it can stay, each ending with the page's events
// delivered: its downloads are cancelled exactly when they could no longer reach the document
// that asked.
TEST(PageDownloads, CancelledWhenThePageGoesAwayAndOnlyThen) {
    using Step = std::function<void(std::unique_ptr<FakeJsPage> & page)>;
    struct Case {
        const char* name;
        Step step;
        bool cancelled;
    };
    const std::vector<Case> cases{
        {"its window closes",
         [](auto& page) {
             page->endDocument();
             page->load(QUrl("about:blank"));
         },
         true},
        {"it is destroyed", [](auto& page) { page.reset(); }, true},
        {"it shows the blank page",
         [](auto& page) {
             page->start();
             page->load(QUrl("about:blank"));
             page->finish(true);
         },
         true},
        {"it shows another origin, known when the load starts",
         [](auto& page) {
             page->setUrl(QUrl("https://other.test/library"));
             page->start();
         },
         true},
        {"it reloads its document",
         [](auto& page) {
             page->endDocument();
             page->start();
             page->finish(true);
         },
         true},
        {"it goes to another document of its origin",
         [](auto& page) {
             page->endDocument();
             page->start();
             page->setUrl(QUrl("https://service.test/library/shapes"));
             page->finish(true);
         },
         true},
        {"a navigation of its goes ahead and has not ended yet",
         [](auto& page) { page->endDocument(); }, true},
        {"a navigation of its is refused",
         [](auto& page) {
             page->start();
             page->finish(false);
         },
         false},
        {"its load fails", [](auto& page) { page->finish(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<FakeJsPage>();
        FakeJsPage other;
        const auto first = PageDownloads::of(*page);
        const auto second = PageDownloads::of(*page);
        const auto others = PageDownloads::of(other);
        EXPECT_EQ(first, second);
        c.step(page);
        EXPECT_EQ(first->isCancelled(), c.cancelled);
        EXPECT_FALSE(others->isCancelled());
        if (page) {
            // What the page asks for now is its own again.
            const auto later = PageDownloads::of(*page);
            EXPECT_FALSE(later->isCancelled());
            EXPECT_EQ(later == first, !c.cancelled);
        }
    }
}

// Downloads asked for while the page already shows another document than the one it showed at
// its last download (a navigation that announced nothing yet): the earlier ones are cancelled,
// the new one is not.
TEST(PageDownloads, AskingFromANewOriginCancelsWhatTheOldOneAskedFor) {
    FakeJsPage page;
    const auto old = PageDownloads::of(page);
    page.setUrl(QUrl("https://other.test/library"));
    const auto fresh = PageDownloads::of(page);
    EXPECT_TRUE(old->isCancelled());
    EXPECT_FALSE(fresh->isCancelled());
}

}  // namespace
}  // namespace orvane
