#pragma once

#include <optional>
#include <string>

#include "imagetools/SlideRangeToolViewModel.h"
#include "platform/Json.h"

namespace orvane {

// The export-images tool: writes the chosen slides of the open presentation as PNG files, all of
// one pixel width, into a folder the user picks (slide 4 gives 4.png). The width and whether to
// open the folder afterwards are kept in the user defaults under "exportImages".
//
// Made with its tool window, which lives as long as the application; it enters the tool registry
// when made. GUI thread only: the Export action asks the host and shows its panel on the GUI
// thread, then exports on a background thread and reports back on the GUI thread.
class ExportImagesViewModel : public SlideRangeToolViewModel {
    Q_OBJECT
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)

public:
    // The stored record. All three keys are required when reading; the id is written fresh at
    // every save and never read.
    struct UserSettings {
        std::string id;
        int imageWidth = 0;
        bool isOpenFinderAfterDone = false;

        static constexpr auto jsonFields() {
            return std::tuple{
                json::field("id", &UserSettings::id),
                json::field("imageWidth", &UserSettings::imageWidth),
                json::field("isOpenFinderAfterDone", &UserSettings::isOpenFinderAfterDone)};
        }
        ORVANE_JSON_RECORD(UserSettings)
    };

    static constexpr const char* userDefaultsKey = "exportImages";
    static constexpr int imageWidthMinimum = 100;
    static constexpr int imageWidthMaximum = 5000;
    static constexpr int imageWidthInterval = 1;

    // Reads the stored settings and enters the tool registry.
    explicit ExportImagesViewModel(HostPicker host = currentHost(), QObject* parent = nullptr);

    int imageWidth() const { return m_imageWidth; }
    void setImageWidth(int value);

    // The Export button: checks the host, asks it for the slide size and the slide numbers, asks
    // the user for a folder, and queues the export. Returns once the job is queued or the flow
    // stopped (with an alert where the user needs one). Ignored while a job of this tool runs.
    // A job ends with exportFinished, false when files are missing; on success the folder is
    // opened when asked for.
    void runExport();

    // A missing or undecodable record changes nothing; a stored width is taken as it is.
    void loadSettings();
    void saveSettings() const override;

signals:
    void imageWidthChanged(int value);

private:
    int m_imageWidth = 1920;
};

}  // namespace orvane
