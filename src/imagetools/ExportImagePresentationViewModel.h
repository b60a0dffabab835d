#pragma once

#include <optional>
#include <string>

#include "imagetools/SlideRangeToolViewModel.h"
#include "platform/Json.h"

namespace orvane {

// The export-image-presentation tool: turns the chosen slides of the open presentation into a new
// presentation of the host's own type (pptx for PowerPoint, key for Keynote) at a path the user
// picks, each slide one full-slide picture of a source slide at twice its size in pixels. Whether
// to show the new file afterwards is kept in the user defaults under "exportImagesPresentation".
//
// Made with its tool window, which lives as long as the application; it enters the tool registry
// when made. GUI thread only: the Export action asks the host and shows its panel on the GUI
// thread, then exports on a background thread and reports back on the GUI thread.
class ExportImagePresentationViewModel : public SlideRangeToolViewModel {
    Q_OBJECT

public:
    // The stored record. Both keys are required when reading; the id is written fresh at every
    // save and never read.
    struct UserSettings {
        std::string id;
        bool isOpenFinderAfterDone = false;

        static constexpr auto jsonFields() {
            return std::tuple{
                json::field("id", &UserSettings::id),
                json::field("isOpenFinderAfterDone", &UserSettings::isOpenFinderAfterDone)};
        }
        ORVANE_JSON_RECORD(UserSettings)
    };

    static constexpr const char* userDefaultsKey = "exportImagesPresentation";
    // Pixels per point of the slide pictures.
    static constexpr double pictureScale = 2;

    // Reads the stored settings and enters the tool registry.
    explicit ExportImagePresentationViewModel(HostPicker host = currentHost(),
                                              QObject* parent = nullptr);

    // The Export button: checks the host, asks it for the slide numbers, asks the user where to
    // save the presentation, and queues the export. Returns once the job is queued or the flow
    // stopped (with an alert where the user needs one). Ignored while a job of this tool runs.
    // A job ends with exportFinished, false when no new presentation was saved; on success the
    // new file is revealed when asked for.
    void runExport();

    // A missing or undecodable record changes nothing.
    void loadSettings();
    void saveSettings() const override;
};

}  // namespace orvane
