/*
 * Builds and tears down the join view model fixture. The constructor chooses PowerPoint, installs
 * it and makes it the current application. make builds the view model over the fake host, records
 * its prompt texts and counts finished jobs. waitForJob waits for one more finished job than it
 * has already waited for. The destructor drains the background pool before it destroys the view
 * model.
 */
#include "JoinViewModelFixture.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QThreadPool>

#include "host/ApplicationKind.h"
#include "platform/Dispatch.h"

namespace orvane::test {

void writePng(const QString& path, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG");
}

JoinFixture::JoinFixture() {
    platform.chooseHost("powerPoint");
    platform.installPowerPoint();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

JoinFixture::~JoinFixture() {
    // No job may outlive the host it talks to.
    platform::backgroundPool().waitForDone(10000);
    // Lets events posted by finished jobs run while the view model still exists.
    QCoreApplication::processEvents();
    viewModel.reset();
    setCurrentApplicationKind(ApplicationKind::powerPoint);
}

JoinImagesViewModel& JoinFixture::make(bool waitForLoad) {
    JoinImagesViewModel::Options options;
    // The host is reached through a callback each time it is needed, and the callback returns this
    // fixture's fake.
    options.host = [this]() -> const AppleScriptBase& { return host; };
    if (inOwnFolder) {
        options.previewImagesFolderPath = m_folder.path().toStdString();
    }
    viewModel = std::make_unique<JoinImagesViewModel>(std::move(options));
    // The view model is the connection context, so these lambdas are disconnected when it is
    // destroyed.
    QObject::connect(viewModel.get(), &BaseToolViewModel::promptMsgChanged, viewModel.get(),
                     [this](const QString& text) { m_prompts << text; });
    QObject::connect(viewModel.get(), &JoinImagesViewModel::jobFinished, viewModel.get(),
                     [this] { ++m_finished; });
    if (waitForLoad) {
        waitForJob();
    }
    return *viewModel;
}

bool JoinFixture::waitForJob() {
    // Each call waits for the next job: after make has waited once, m_waited is 1, so this call
    // needs m_finished to reach 2. m_waited advances even on a timeout, so a late job counts
    // toward the next wait.
    const int wanted = m_waited + 1;
    // A bound only against a hang: a job takes seconds under a sanitizer on a loaded machine.
    const bool done = QTest::qWaitFor([&] { return m_finished >= wanted; }, 120000);
    m_waited = wanted;
    return done;
}

}  // namespace orvane::test
