#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QColor>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSize>
#include <QString>

namespace orvane::test {

struct PageSpec {
    QSize points;
    QColor colour;
    // The colour covers the left half only; the right half is left unpainted (transparent).
    bool leftHalfOnly = false;
};

// Writes a PDF whose pages have the given sizes in points and the given fill.
inline void writePdf(const std::string& path, const std::vector<PageSpec>& pages) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(72);  // one painter unit per point
    const auto pageSize = [](QSize points) {
        return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    writer.setPageSize(pageSize(pages.front().points));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        if (i > 0) {
            writer.setPageSize(pageSize(page.points));
            writer.newPage();
        }
        const double width = page.leftHalfOnly ? page.points.width() / 2.0 : page.points.width();
        painter.fillRect(QRectF(0, 0, width, page.points.height()), page.colour);
    }
}

// Writes a PDF of the given objects, numbered from 1 in order (the first is the catalogue), with
// its cross-reference table.
inline void writePdfObjects(const std::string& path, const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << pdf;
}

// Writes a one-page PDF whose media box is written exactly as given ("362.834991 272.126": width
// and height in points, as PDF producers write them), filled blue.
inline void writePdfWithMediaBox(const std::string& path, const std::string& size) {
    const std::string content = "0 0 1 rg 0 0 " + size + " re f\n";
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    writePdfObjects(path, objects);
}

// The content of a slide of 960 by 540 points holding `count` small filled vector rectangles, as
// a chart of a dense table exports them, at places drawn from `state`, which it moves on. The PDF
// library holds every one while it draws the page, a few hundred bytes each.
inline std::string rectanglesContent(int count, unsigned& state) {
    const auto next = [&state](double span) {
        state = state * 1103515245u + 12345u;
        return double(state >> 8 & 0xffffff) / double(1 << 24) * span;
    };
    std::string content = "0.3 0.5 0.9 rg\n";
    for (int i = 0; i < count; ++i) {
        char rectangle[48];
        std::snprintf(rectangle, sizeof rectangle, "%.1f %.1f 4 4 re f\n", 60 + next(836),
                      60 + next(416));
        content += rectangle;
    }
    return content;
}

// Writes a PDF of such slides, one for each count.
inline void writeRectanglesPdf(const std::string& path, const std::vector<int>& counts) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    unsigned state = 1;
    for (const int count : counts) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 960 540] /Contents " +
                          std::to_string(objects.size() + 2) + " 0 R >>");
        const std::string content = rectanglesContent(count, state);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(counts.size()) + " >>";
    writePdfObjects(path, objects);
}

}  // namespace orvane::test
