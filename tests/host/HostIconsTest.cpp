#include <gtest/gtest.h>

#include <QFile>

namespace orvane {
namespace {

// The images the tools' pages name come with the host library, under the prefix the interface's
// image lookup reads; a static library's resources reach the program only when linked right.
TEST(HostIcons, ListImagesAreSvgResourcesUnderTheSharedPrefix) {
    for (const char* name : {"ChevronUp", "ChevronDown", "Trash"}) {
        QFile file(QStringLiteral(":/orvane/icons/%1.svg").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(file.readAll().startsWith("<svg ")) << name;
    }
}

}  // namespace
}  // namespace orvane
