#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <QPointer>

#include "bridge/LibraryRecords.h"
#include "bridge/NativeBase.h"
#include "bridge/PageDownloads.h"
#include "bridge/PageFetch.h"
#include "client/ContentFetcher.h"
#include "host/AppleScriptBase.h"
#include "host/ApplicationKind.h"
#include "host/PowerPoint.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/Native.h"

// The "libraries" namespace: a library page puts an item of the content service into the
// presentation. Each insert decodes its record on the GUI thread, fetches the item's file into the
// temporary directory, and once the fetch has completed, back on the GUI thread, has the chosen
// host prepare for the file and insert it, and answers the page. With no host chosen the
// preparation offers to save the file instead, and the page gets no answer. When the preparation
// asks the user, the insert goes on once the user has answered.
//
// A page may have at most kMaxInsertsInFlight inserts fetching, waiting for the user or inserting
// at a time; later ones wait their turn, in the order the page asked, and start as earlier ones
// finish. At most kMaxInsertsWaiting wait; past that an insert is answered at once with a text
// that says so, so that a page cannot pile up work faster than it finishes.
//
// An insert belongs to the document that asked for it, as its downloads do. Once that document is
// gone (the page reloads, navigates, or its window closes) its waiting inserts are dropped, its
// fetches stop, and an insert whose file has come meanwhile asks nobody anything, inserts nothing
// and removes the file it fetched. One whose request is handled only after that (the document
// asked as it was left) never starts.
namespace orvane {

namespace {

constexpr const char* kDownloadUrlFailure = "file to download url: ";
constexpr const char* kTooManyWaiting = "failed to insert: too many inserts are waiting.";
constexpr const char* kTurnsName = "orvaneInsertTurns";

// The inserts of one page: how many are in flight, and those waiting for a turn, oldest first.
// A child of the page, so that it goes with it (and waiting inserts with it: nobody is left to
// answer); the waiting ones also go with the document that asked for them. GUI thread.
class InsertTurns final : public QObject {
public:
    static InsertTurns& of(JsPage* page) {
        auto* found = dynamic_cast<InsertTurns*>(
            page->findChild<QObject*>(kTurnsName, Qt::FindDirectChildrenOnly));
        return found != nullptr ? *found : *new InsertTurns(page);
    }

    // Starts the insert now or queues it; false when too many wait already.
    bool take(std::function<void()> start) {
        if (m_inFlight < kMaxInsertsInFlight) {
            ++m_inFlight;
            start();
            return true;
        }
        if (m_waiting.size() >= kMaxInsertsWaiting) {
            return false;
        }
        m_waiting.push_back(std::move(start));
        return true;
    }

    // An insert in flight has finished: the oldest waiting one takes its place.
    void finished() {
        --m_inFlight;
        if (!m_waiting.empty()) {
            auto next = std::move(m_waiting.front());
            m_waiting.pop_front();
            ++m_inFlight;
            next();
        }
    }

private:
    explicit InsertTurns(JsPage* page) : QObject(page) {
        setObjectName(kTurnsName);
        // Those in flight end by themselves: their fetches are cancelled with the document.
        connect(page, &JsPage::documentEnded, this, [this] { m_waiting.clear(); });
    }

    int m_inFlight = 0;
    std::deque<std::function<void()>> m_waiting;
};

// What tells a file from another one put at the same path later.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino,
                        std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// A fetch's file, known by what lay at its path when the fetch had saved it.
struct Fetched {
    FetchOutcome outcome;
    std::optional<FileIdentity> identity;

    // Removes the file that the fetch saved, when nobody will use it. Only that one: a later
    // fetch of the same path may have put another there since.
    void discard() const {
        if (!outcome.saved || !identity || identityOf(outcome.file) != identity) {
            return;
        }
        std::error_code error;
        std::filesystem::remove(outcome.file, error);
    }
};

// Tells the insert's page that it has finished; exactly once per insert.
using Finished = std::function<void()>;

// What a row does with the downloaded file: answers the page, or stays silent, and then reports
// that it has finished. GUI thread.
using Inserter = std::function<void(const BridgeCall& call, const Fetched& fetched,
                                    const std::string& failure, const Finished& finished)>;
// The host operation of a row; whether it did its work.
using HostInsert = std::function<bool(const AppleScriptBase& host, const std::string& file)>;

// Every row but the colour scheme.
Inserter hostInserter(HostInsert insert) {
    return [insert = std::move(insert)](const BridgeCall& call, const Fetched& fetched,
                                        const std::string& failure, const Finished& finished) {
        // Only a complete download is worth inserting or saving; the page hears of the failure.
        if (!fetched.outcome.saved) {
            answerFailure(call, failure);
            finished();
            return;
        }
        const AppleScriptBase* host = &hostObject(currentApplicationKind());
        const std::string file = fetched.outcome.file.string();
        // Offered for saving only while the document that asked is there.
        const auto wanted = [webview = call.webview] { return webview.page() != nullptr; };
        host->prepareDownloadedFile(
            file,
            [=](bool ready) {
                if (!call.webview.page()) {
                    // The document went away while the user was asked: nothing is left to do.
                    fetched.discard();
                } else if (!ready) {
                    // Looked at now: saving the file through the alert made "no host" the chosen
                    // host. With no host the user has been offered to save it; nothing to answer.
                    if (currentApplicationKind() != ApplicationKind::none) {
                        answerFailure(call, failure);
                    }
                } else if (insert(*host, file)) {
                    answerDone(call);
                } else {
                    answerFailure(call, failure);
                }
                finished();
            },
            wanted);
    };
}

void applyColorScheme(const BridgeCall& call, const Fetched& fetched, const std::string& failure,
                      const Finished& finished) {
    if (!fetched.outcome.saved) {
        answerFailure(call, failure);
        finished();
        return;
    }
    const std::string file = fetched.outcome.file.string();
    hostObject(currentApplicationKind()).ensurePowerPoint([=](bool ready) {
        if (!call.webview.page()) {
            fetched.discard();
        } else if (!ready) {
            // With no host or Keynote chosen the check has shown its alert; nothing to answer.
            if (currentApplicationKind() == ApplicationKind::powerPoint) {
                answerFailure(call, failure);
            }
        } else if (PowerPoint::shared().applyColorScheme(file)) {
            answerDone(call);
        } else {
            answerFailure(call, failure);
        }
        finished();
    });
}

void fetchAndInsert(const BridgeCall& call, const std::string& url, const std::string& failure,
                    const Inserter& inserter, const QPointer<JsPage>& page) {
    std::shared_ptr<const DownloadCancellation> cancellation;
    if (page) {
        cancellation = PageDownloads::of(*page);
    }
    auto completion = [call, failure, inserter, page, cancellation](const FetchOutcome& outcome) {
        Fetched fetched{outcome, outcome.saved ? identityOf(outcome.file) : std::nullopt};
        if (cancellation && cancellation->isCancelled()) {
            // Still in the fetch's turn for its path: the file is surely the one it saved.
            fetched.discard();
            fetched.outcome.saved = false;
        }
        platform::runOnMain([call, failure, inserter, fetched, page] {
            const Finished finished = [page] {
                if (page) {
                    InsertTurns::of(page).finished();
                }
            };
            // What the insert asks belongs to the window of the page that asked for it.
            const platform::Dialogs::AskedFrom asking(platform::dialogs(), call.window,
                                                      call.reply().keeps());
            if (!call.webview.page()) {
                // The document that asked is gone: nobody to ask, insert for or answer.
                fetched.discard();
                finished();
                return;
            }
            inserter(call, fetched, failure, finished);
        });
    };
    ContentFetcher::shared().getContent(url, nullptr, std::move(completion),
                                        std::move(cancellation), ContentFetcher::Kind::insert);
}

// Fetches the record's file, in the page's turn, and hands it to the inserter on the GUI thread.
void downloadConfigFile(const BridgeCall& call, const std::optional<std::string>& url,
                        const std::string& failure, const Inserter& inserter) {
    if (!url || !isPageUrl(*url)) {
        answerFailure(call, kDownloadUrlFailure + url.value_or(std::string()));
        return;
    }
    QPointer<JsPage> page = call.webview.page();
    if (!page) {
        // The document that asked is gone: nobody to insert for, ask or answer.
        return;
    }
    auto start = [call, url = *url, failure, inserter, page] {
        fetchAndInsert(call, url, failure, inserter, page);
    };
    if (!InsertTurns::of(page).take(std::move(start))) {
        ORVANE_LOG_ERROR("insert refused: the page has " + std::to_string(kMaxInsertsWaiting) +
                         " inserts waiting");
        answerFailure(call, kTooManyWaiting);
    }
}

template <class Config>
MethodRow insertRow(std::string name, std::string failurePrefix,
                    std::function<Inserter(const Config&)> inserterFor) {
    auto insert = [failurePrefix = std::move(failurePrefix), inserterFor = std::move(inserterFor)](
                      const BridgeCall& call, const Config& config) {
        downloadConfigFile(call, config.url, failurePrefix + config.id.value_or(""),
                           inserterFor(config));
    };
    return {std::move(name), withConfig<Config>(std::move(insert))};
}

template <class Config>
MethodRow hostInsertRow(std::string name, std::string failurePrefix, HostInsert insert) {
    return insertRow<Config>(
        std::move(name), std::move(failurePrefix),
        [insert = std::move(insert)](const Config&) { return hostInserter(insert); });
}

bool insertShape(const AppleScriptBase& host, const std::string& file) {
    return host.insertShapeFromFile(file);
}

bool insertPicture(const AppleScriptBase& host, const std::string& file) {
    return host.insertPictureFromFile(file);
}

}  // namespace

MethodTable librariesMethods() {
    return {
        insertRow<InsertSlideConfig>("addSlide", "file to insert slide with id:",
                                     [](const InsertSlideConfig& config) {
                                         const bool newSlide = config.autoNewSlide.value_or(false);
                                         return hostInserter([newSlide](const AppleScriptBase& host,
                                                                        const std::string& file) {
                                             return host.insertSlidesFromFile(file, newSlide);
                                         });
                                     }),
        hostInsertRow<ShapeConfig>("addShape", "file to add shape with id: ", insertShape),
        hostInsertRow<ShapeConfig>("addShapes", "file to add shape with id: ",
                                   [](const AppleScriptBase& host, const std::string& file) {
                                       return host.insertSlidesFromFile(file, false);
                                   }),
        hostInsertRow<ShapeConfig>("replaceShape", "file to add shape with id: ", insertShape),
        hostInsertRow<PictureConfig>("addPicture", "file to add picture with id: ", insertPicture),
        hostInsertRow<PictureConfig>("replacePicture",
                                     "file to add picture with id: ", insertPicture),
        hostInsertRow<PresentationConfig>("addPresentation", "file to open template with id ",
                                          [](const AppleScriptBase& host, const std::string& file) {
                                              return host.openAsNewPresentation(file);
                                          }),
        insertRow<PresentationConfig>("applyColorScheme", "file to apply color with id ",
                                      [](const PresentationConfig&) { return applyColorScheme; }),
        // The same work as application.applyTemplate: the call carries the same name.
        {"applyTemplate", [](const BridgeCall& call) { call.native->handleApplication(call); }},
        // Pages may announce media; there is nothing to do and nothing to answer.
        {"addMedia", [](const BridgeCall&) {}},
    };
}

}  // namespace orvane
