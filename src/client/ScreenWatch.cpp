/*
 * Keeps a copy of the screen sizes that any thread can read. start stores the reader and, on its
 * first call, connects to the application's screen signals; each signal calls read on the GUI
 * thread. read runs the reader outside the lock and then stores its result under the lock.
 */
#include "client/ScreenWatch.h"

#include <QGuiApplication>
#include <QScreen>

#include "client/ClientShell.h"

namespace orvane {

namespace {

// Empty when the running application is not a QGuiApplication, since only that has screens.
ScreenWatch::Sizes applicationScreens() {
    ScreenWatch::Sizes sizes;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const auto size = screen->geometry().size();
            sizes.emplace_back(size.width(), size.height());
        }
    }
    return sizes;
}

}  // namespace

ScreenWatch& ScreenWatch::shared() {
    // Built on first call and kept for the rest of the process, so the connected lambdas can
    // capture this.
    static ScreenWatch watch;
    return watch;
}

void ScreenWatch::start(Reader reader) {
    bool connect = false;
    {
        std::lock_guard lock(m_mutex);
        // Each start replaces the reader; with none given, the application's screens are used.
        m_reader = reader ? std::move(reader) : Reader(&applicationScreens);
        // Only the first start connects signals; a later call just swaps the reader and reads
        // again.
        connect = !std::exchange(m_watching, true);
    }
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (connect && application != nullptr) {
        // A new screen is watched before the read, so its later geometry changes are seen too.
        QObject::connect(application, &QGuiApplication::screenAdded, application,
                         [this](QScreen* screen) {
                             watch(screen);
                             read();
                         });
        QObject::connect(application, &QGuiApplication::screenRemoved, application,
                         [this] { read(); });
        QObject::connect(application, &QGuiApplication::primaryScreenChanged, application,
                         [this] { read(); });
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
    }
    read();
}

void ScreenWatch::watch(QScreen* screen) {
    // The screen is the connection's context, so the connection ends when the screen is destroyed.
    QObject::connect(screen, &QScreen::geometryChanged, screen, [this] { read(); });
}

void ScreenWatch::read() {
    Reader reader;
    {
        std::lock_guard lock(m_mutex);
        reader = m_reader;
    }
    // The reader runs without the lock, so other threads calling sizes() never wait on it.
    auto sizes = reader ? reader() : Sizes();
    std::lock_guard lock(m_mutex);
    m_sizes = std::move(sizes);
}

ScreenWatch::Sizes ScreenWatch::sizes() {
    // Only the GUI thread refreshes; other threads get the last stored copy.
    if (isGuiThread()) {
        read();
    }
    std::lock_guard lock(m_mutex);
    return m_sizes;
}

}  // namespace orvane
