#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "host/PowerPointGoldens.h"
#include "platform/ScriptText.h"

// The files the library's insert tests have the stand-in serve, and the exact scripts PowerPoint
// is given for them.
namespace orvane::test {

// A picture of 4 × 3 pixels.
inline std::string pngBytes() {
    // The 4 × 3 size must stay in step with the "set image_width to 4.0" and "set image_height to
    // 3.0" lines in pictureScript.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes into bytes, so the PNG that save encodes ends up in that array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // PNG data contains zero bytes, and toStdString keeps the full size of the array, so none of
    // them are lost.
    return bytes.toStdString();
}

// A colour scheme of twelve colours, as the service serves it.
inline std::string colorSchemeFile() {
    // The twelve entries, dk1, lt1, dk2, lt2, accent1–6, hlink and folHlink, map in order to theme
    // colors 1–12 in colorSchemeScript. For example, accent1's 4472C4 becomes theme color 5's
    // {68,114,196}.
    const QByteArray scheme =
        R"(<a:clrScheme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Blue">
<a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>
<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>
<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2>
<a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>
<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6>
<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>
</a:clrScheme>)";
    // The explicit length of 4 is required: without it the constructor would stop at the first
    // zero byte and add nothing.
    return (QByteArray("\0\0\0\0", 4) + scheme).toBase64().toStdString();
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that does not open gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    // Creates the missing parent folders first, so a destination under a new temporary folder can
    // be written.
    std::filesystem::create_directories(file.parent_path());
    // trunc replaces any earlier content, so the tests start from exactly this text.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The exact script PowerPoint is given for pngBytes()'s picture fetched to the file.
inline std::string pictureScript(const std::filesystem::path& file) {
    // The file path is quoted by appleScriptString, the same quoting the tests search for in
    // executed scripts.
    std::vector<std::string> lines{
        "tell application \"Microsoft PowerPoint\"",
        "set o_file to POSIX file " + platform::appleScriptString(file.string()),
        "set image_width to 4.0",
        "set image_height to 3.0",
    };
    // The presentation lines must come first, because the slide lines read the o_window they
    // define.
    append(lines, activePresentationLines("o_presentation", "o_window"));
    append(lines, activeSlideLines("o_window", "o_slide"));
    append(lines, {
                      "set is_replace_mode to false",
                      "set original_shape_range to shape range of selection of o_window",
                      "set original_shape_range_count to count of shapes of original_shape_range",
                      "if original_shape_range_count = 1 then",
                      "set original_shape to first shape of original_shape_range",
                      "set original_shape_type to shape type of original_shape",
                      "if original_shape_type is shape type auto or original_shape_type is shape "
                      "type free form then",
                      "set is_replace_mode to true",
                      "set original_shape_width to width of original_shape",
                      "set original_shape_height to height of original_shape",
                      "user picture original_shape picture file o_file",
                      "end if",
                      "end if",
                      "if not is_replace_mode then",
                      "set o_slide_master to slide master of o_slide",
                      "set slide_width to width of o_slide_master",
                      "set slide_height to height of o_slide_master",
                      "set {target_left, target_top, target_width, target_height} to my "
                      "get_stretch_rect({image_width, image_height}, {0, 0, slide_width, "
                      "slide_height}, 2)",
                      "make new picture at o_slide with properties {file name:o_file, left "
                      "position:target_left, top:target_top, width:target_width, "
                      "height:target_height, lock aspect ratio:true}",
                      "end if",
                      "return true",
                      "end tell",
                  });
    // The handlers go before the tell block, because the script calls "my get_stretch_rect".
    return kStretchHandlers + "\n" + joined(lines);
}

// The exact script that applies colorSchemeFile()'s colours.
inline std::string colorSchemeScript() {
    std::vector<std::string> lines{"tell application \"Microsoft PowerPoint\""};
    // Only the presentation lines are needed here; the colours are set on the theme of its slide
    // master.
    append(lines, activePresentationLines("o_pres", "active_window"));
    append(lines, {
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
    return joined(lines);
}

// The script PowerPoint is given for the file an insert of the method fetched.
inline std::string scriptFor(const std::string& method, const std::filesystem::path& file) {
    // Every method other than libraries.applyColorScheme gets the picture script.
    return method == "libraries.applyColorScheme" ? colorSchemeScript() : pictureScript(file);
}

}  // namespace orvane::test
