/*
 * Checks that applying a colour-scheme file through PowerPoint::shared() either sends one script
 * that sets the twelve theme colours or sends none. The file is Base64 text of four leading bytes
 * followed by the scheme XML. writeFile puts that text on disk, and PowerPointPlatform scripts the
 * host's answer. Each case compares both the boolean result and the exact script text that ran. A
 * second test gives files that cannot be decoded and expects no script at all.
 */
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "PowerPointGoldens.h"
#include "host/PowerPoint.h"

namespace orvane {
namespace {

using platform::ScriptValue;
using test::joined;
using test::PowerPointPlatform;

// dk1 and lt1 are system colours and accent1 is lower-case hex, so the expected script shows two
// things. lastClr is the value used for a system colour, and hex case does not matter: 4472c4
// gives {68,114,196}.
const std::string kScheme =
    R"(<a:clrScheme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Blue">
<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
<a:dk2><a:srgbClr val="1F497D"/></a:dk2>
<a:lt2><a:srgbClr val="EEECE1"/></a:lt2>
<a:accent1><a:srgbClr val="4472c4"/></a:accent1>
<a:accent2><a:srgbClr val="C0504D"/></a:accent2>
<a:accent3><a:srgbClr val="9BBB59"/></a:accent3>
<a:accent4><a:srgbClr val="8064A2"/></a:accent4>
<a:accent5><a:srgbClr val="4BACC6"/></a:accent5>
<a:accent6><a:srgbClr val="F79646"/></a:accent6>
<a:hlink><a:srgbClr val="0000FF"/></a:hlink>
<a:folHlink><a:srgbClr val="800080"/></a:folHlink>
</a:clrScheme>)";

// Writes content into the temporary folder and returns the path as text. The file lives only as
// long as the QTemporaryDir that owns the folder.
std::string writeFile(const QTemporaryDir& folder, const char* name, const QByteArray& content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path.toStdString();
}

TEST(ColorSchemeApply, SetsTheTwelveThemeColoursAndSaysWhetherTheScriptRan) {
    QTemporaryDir folder;
    // Four zero bytes go ahead of the XML, where the decoder expects a header before its payload.
    // The joined bytes are then Base64-encoded to form the file's text.
    const auto file =
        writeFile(folder, "scheme.txt",
                  (QByteArray("\0\0\0\0", 4) + QByteArray::fromStdString(kScheme)).toBase64());
    std::vector<std::string> lines{"tell application \"Microsoft PowerPoint\""};
    test::append(lines, test::activePresentationLines("o_pres", "active_window"));
    // Theme colours are numbered from 1 in scheme order: dk1, lt1, dk2, lt2, accent1 to accent6,
    // hlink, folHlink. For example, dk2 1F497D gives 0x1F=31, 0x49=73 and 0x7D=125.
    test::append(lines, {
                            "set o_color_scheme to theme color scheme of theme of slide master "
                            "of o_pres",
                            "set RGB of theme color 1 of o_color_scheme to {0,0,0}",
                            "set RGB of theme color 2 of o_color_scheme to {255,255,255}",
                            "set RGB of theme color 3 of o_color_scheme to {31,73,125}",
                            "set RGB of theme color 4 of o_color_scheme to {238,236,225}",
                            "set RGB of theme color 5 of o_color_scheme to {68,114,196}",
                            "set RGB of theme color 6 of o_color_scheme to {192,80,77}",
                            "set RGB of theme color 7 of o_color_scheme to {155,187,89}",
                            "set RGB of theme color 8 of o_color_scheme to {128,100,162}",
                            "set RGB of theme color 9 of o_color_scheme to {75,172,198}",
                            "set RGB of theme color 10 of o_color_scheme to {247,150,70}",
                            "set RGB of theme color 11 of o_color_scheme to {0,0,255}",
                            "set RGB of theme color 12 of o_color_scheme to {128,0,128}",
                            "return true",
                            "end tell",
                        });
    struct Case {
        const char* name;
        std::optional<ScriptValue> answer;
        bool applied;
    };
    // A boolean true answer counts as applied. An error answer and a text answer both give false,
    // yet each case still ran the same single script.
    const std::vector<Case> cases{
        {"script ran", ScriptValue::boolean(true), true},
        {"host refused a colour", std::nullopt, false},
        {"not run", ScriptValue::text(""), false},
    };
    for (const auto& c : cases) {
        // A fresh platform per case keeps executed() limited to that case's own script.
        PowerPointPlatform platform;
        c.answer ? platform.scripts.answer(*c.answer)
                 : platform.scripts.answerError({{"NSAppleScriptErrorNumber", "-50"}});
        EXPECT_EQ(PowerPoint::shared().applyColorScheme(file), c.applied) << c.name;
        EXPECT_EQ(platform.scripts.executed(), std::vector<std::string>{joined(lines)}) << c.name;
    }
}

TEST(ColorSchemeApply, AFileThatDoesNotDecodeSendsNoScript) {
    QTemporaryDir folder;
    // Each of these fails before any script is built: text that is not Base64, two bytes (fewer
    // than the leading four), a root other than clrScheme, a path that does not exist, and the
    // folder itself.
    const std::vector<std::string> files{
        writeFile(folder, "plain.txt", "this is not base64 at all!"),
        writeFile(folder, "short.txt", QByteArray("ab").toBase64()),
        writeFile(folder, "noscheme.txt",
                  (QByteArray("\0\0\0\0", 4) + QByteArray("<a:theme/>")).toBase64()),
        folder.filePath("missing.txt").toStdString(),
        folder.path().toStdString(),
    };
    for (const auto& file : files) {
        PowerPointPlatform platform;
        // The host would answer true, so a false result can only come from the file failing to
        // decode.
        platform.scripts.answer(ScriptValue::boolean(true));
        EXPECT_FALSE(PowerPoint::shared().applyColorScheme(file)) << file;
        EXPECT_TRUE(platform.scripts.executed().empty()) << file;
    }
}

}  // namespace
}  // namespace orvane
