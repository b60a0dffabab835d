#include <functional>
#include <string>
#include <utility>

#include <QPointer>
#include <QVariant>

#include "bridge/LibraryRecords.h"
#include "bridge/NativeBase.h"
#include "bridge/PageFetch.h"
#include "client/ContentFetcher.h"
#include "host/AppleScriptBase.h"
#include "host/ApplicationKind.h"
#include "host/PowerPoint.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/Native.h"

// The "libraries" namespace: a library page puts an item of the content service into the
// presentation. Each insert decodes its record on the GUI thread, fetches the item's file into the
// temporary directory, and once the fetch has completed, back on the GUI thread, has the chosen
// host prepare for the file and insert it, and answers the page. With no host chosen the
// preparation offers to save the file instead, and the page gets no answer. When the preparation
// asks the user, the insert goes on once the user has answered.
//
// A page may have at most kMaxInsertsInFlight inserts fetching or waiting for the host at a time;
// past that an insert is answered with its failure text at once, so that a page cannot pile up
// downloads and alerts faster than they finish.
namespace orvane {

namespace {

constexpr const char* kDownloadUrlFailure = "file to download url: ";
constexpr const char* kInFlightProperty = "orvaneInsertsInFlight";

// The page's count of inserts in flight, kept on the page object itself so that it goes with it.
// GUI thread.
int insertsInFlight(const QObject* page) {
    return page->property(kInFlightProperty).toInt();
}

void countInsert(QObject* page, int change) {
    page->setProperty(kInFlightProperty, insertsInFlight(page) + change);
}

// What a row does with the downloaded file: answers the page, or stays silent. GUI thread.
using Inserter = std::function<void(const BridgeCall& call, const FetchOutcome& outcome,
                                    const std::string& failure)>;
// The host operation of a row; whether it did its work.
using HostInsert = std::function<bool(const AppleScriptBase& host, const std::string& file)>;

// Every row but the colour scheme.
Inserter hostInserter(HostInsert insert) {
    return [insert = std::move(insert)](const BridgeCall& call, const FetchOutcome& outcome,
                                        const std::string& failure) {
        // Only a complete download is worth inserting or saving; the page hears of the failure.
        if (!outcome.saved) {
            answerFailure(call, failure);
            return;
        }
        const AppleScriptBase* host = &hostObject(currentApplicationKind());
        const std::string file = outcome.file.string();
        host->prepareDownloadedFile(file, [=](bool ready) {
            if (!ready) {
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
        });
    };
}

void applyColorScheme(const BridgeCall& call, const FetchOutcome& outcome,
                      const std::string& failure) {
    if (!outcome.saved) {
        answerFailure(call, failure);
        return;
    }
    const std::string file = outcome.file.string();
    hostObject(currentApplicationKind()).ensurePowerPoint([=](bool ready) {
        if (!ready) {
            // With no host or Keynote chosen the check has shown its alert; nothing to answer.
            if (currentApplicationKind() == ApplicationKind::powerPoint) {
                answerFailure(call, failure);
            }
        } else if (PowerPoint::shared().applyColorScheme(file)) {
            answerDone(call);
        } else {
            answerFailure(call, failure);
        }
    });
}

// Fetches the record's file and hands it to the inserter on the GUI thread.
void downloadConfigFile(const BridgeCall& call, const std::optional<std::string>& url,
                        const std::string& failure, const Inserter& inserter) {
    if (!url || !isPageUrl(*url)) {
        answerFailure(call, kDownloadUrlFailure + url.value_or(std::string()));
        return;
    }
    // Counted on the page that sent it, even should it go to another origin meanwhile.
    QPointer<QObject> page = call.webview.page();
    if (page) {
        if (insertsInFlight(page) >= kMaxInsertsInFlight) {
            ORVANE_LOG_ERROR("insert refused: the page has " + std::to_string(kMaxInsertsInFlight) +
                             " inserts in flight");
            answerFailure(call, failure);
            return;
        }
        countInsert(page, 1);
    }
    ContentFetcher::shared().getContent(
        *url, nullptr, [call, failure, inserter, page](const FetchOutcome& outcome) {
            platform::runOnMain([call, failure, inserter, outcome, page] {
                if (page) {
                    countInsert(page, -1);
                }
                inserter(call, outcome, failure);
            });
        });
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
