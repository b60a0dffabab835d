#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include "support/TestPlatform.h"

namespace orvane::test {

// A fresh platform and a configuration folder of its own for each test, so that the watermark
// picture folder starts empty.
class JoinToolTest : public ::testing::Test {
protected:
    JoinToolTest() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            m_oldConfig = old;
        }
        ::setenv("XDG_CONFIG_HOME", m_config.path().toUtf8().constData(), 1);
    }
    ~JoinToolTest() override {
        if (m_oldConfig) {
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    QString watermarksFolder() const { return m_config.path() + "/orvane/Watermarks"; }

    // A file of one colour, or of two halves (left, right) when `right` is given.
    QString writeImage(const QString& path, int width, int height, const QColor& left,
                       std::optional<QColor> right = std::nullopt) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(left);
        if (right) {
            for (int y = 0; y < height; ++y) {
                for (int x = width / 2; x < width; ++x) {
                    image.setPixelColor(x, y, *right);
                }
            }
        }
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    QString scratch(const QString& name) const { return m_scratch.filePath(name); }

    TestPlatform platform;

private:
    QTemporaryDir m_config;
    QTemporaryDir m_scratch;
    std::optional<std::string> m_oldConfig;
};

// The names of the watched signals, in the order they fire.
class Announcements {
public:
    template <class Sender, class Signal>
    void watch(Sender* sender, Signal signal, const QString& name) {
        QObject::connect(sender, signal, &m_receiver, [this, name] { names.push_back(name); });
    }

    std::vector<QString> names;

private:
    QObject m_receiver;
};

// Colours compared channel by channel with a tolerance for smoothing and blending.
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected,
                                       int tolerance = 3) {
    const bool same = std::abs(actual.red() - expected.red()) <= tolerance &&
                      std::abs(actual.green() - expected.green()) <= tolerance &&
                      std::abs(actual.blue() - expected.blue()) <= tolerance &&
                      std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "found " << actual.name(QColor::HexArgb).toStdString() << ", expected "
           << expected.name(QColor::HexArgb).toStdString();
}

}  // namespace orvane::test
