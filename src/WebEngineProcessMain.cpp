#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>

// The web engine starts its processes (its zygote, whose renderers inherit what it has, and its
// GPU and utility processes) through this program when the application is not asked for the
// engine's messages: their standard error goes nowhere, so that what libraries inside them print
// there directly (fontconfig, which cannot read its configuration inside the engine's sandbox)
// stays off the user's terminal. Then the engine's own program runs in this process, with the
// same arguments.
int main(int /*argc*/, char* argv[]) {
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
    const QByteArray engine = QFile::encodeName(
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess");
    ::execv(engine.constData(), argv);
    return 127;
}
