#pragma once

#include <memory>
#include <string>

#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "FakeJoinHost.h"
#include "imagetools/JoinImagesViewModel.h"
#include "support/TestPlatform.h"

namespace orvane::test {

// Writes a PNG of one colour.
void writePng(const QString& path, QSize size, const QColor& color);

// A join view model over a fake host that renders real page images into a private folder, with
// PowerPoint chosen, current and installed.
class JoinFixture {
public:
    JoinFixture();
    ~JoinFixture();

    // Makes the view model (which starts its first load) and waits for that load to end.
    JoinImagesViewModel& make(bool waitForLoad = true);
    // Waits until the view model reports the end of a job; false when none ended in time.
    bool waitForJob();
    // The localised texts the busy and prompt states showed, in order.
    QStringList promptTexts() const { return m_prompts; }
    void clearPromptTexts() { m_prompts.clear(); }
    QString folder() const { return m_folder.path(); }

    // False: the view model is given no folder of its own and works in the private temporary
    // folder.
    bool inOwnFolder = true;
    TestPlatform platform;
    FakeJoinHost host;
    std::unique_ptr<JoinImagesViewModel> viewModel;

private:
    QTemporaryDir m_folder;
    QStringList m_prompts;
    int m_finished = 0;
    int m_waited = 0;
};

}  // namespace orvane::test
