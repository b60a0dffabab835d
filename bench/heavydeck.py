#!/usr/bin/env python3
"""Writes the heavy decks the render limits are measured on.

  bench/heavydeck.py scatter POINTS PAGES OUT.pdf
      PAGES slides of 960 by 540 points, each a scatter chart of POINTS markers drawn as a
      spreadsheet exports them: every marker a circle of four curves, filled and outlined.
  bench/heavydeck.py tall PAGES OUT.pdf
      PAGES slides of 14 by 56 inches (1008 by 4032 points), the largest the host allows, each
      filled with stripes of colour.
  bench/heavydeck.py rects COUNT PAGES OUT.pdf
      PAGES slides of 960 by 540 points, each COUNT small filled vector rectangles, as a chart
      of a dense table or a heat map exports them.
"""
import sys

K = 0.5523  # a circle's quarter as one cubic curve


def write_pdf(path, contents, width, height):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for content in contents:
        page = len(objects) + 1
        kids.append(f"{page} 0 R")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
                       f"/Contents {page + 1} 0 R >>")
        data = content.encode()
        objects.append(f"<< /Length {len(data)} >>\nstream\n{content}endstream")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    with open(path, "wb") as f:
        f.write(out)


def scatter(points, seed):
    state = seed
    def rand():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2**31
        return state / 2**31
    r = 2.5
    k = r * K
    lines = ["0.75 w 0.2 0.3 0.6 RG 0.3 0.5 0.9 rg"]
    for _ in range(points):
        x = 60 + rand() * 840
        y = 60 + rand() * 420
        lines.append(
            f"{x + r:.2f} {y:.2f} m "
            f"{x + r:.2f} {y + k:.2f} {x + k:.2f} {y + r:.2f} {x:.2f} {y + r:.2f} c "
            f"{x - k:.2f} {y + r:.2f} {x - r:.2f} {y + k:.2f} {x - r:.2f} {y:.2f} c "
            f"{x - r:.2f} {y - k:.2f} {x - k:.2f} {y - r:.2f} {x:.2f} {y - r:.2f} c "
            f"{x + k:.2f} {y - r:.2f} {x + r:.2f} {y - k:.2f} {x + r:.2f} {y:.2f} c b")
    return "\n".join(lines) + "\n"


def rects(count, seed):
    state = seed
    def rand():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2**31
        return state / 2**31
    lines = ["0.3 0.5 0.9 rg"]
    for _ in range(count):
        lines.append(f"{60 + rand() * 836:.1f} {60 + rand() * 416:.1f} 4 4 re f")
    return "\n".join(lines) + "\n"


def tall(page):
    stripes = []
    for i in range(16):
        shade = (i + page) % 4 / 4
        stripes.append(f"{shade:.2f} 0.4 {1 - shade:.2f} rg 0 {i * 252} 1008 252 re f")
    return "\n".join(stripes) + "\n"


def main(argv):
    if len(argv) == 5 and argv[1] == "scatter":
        points, pages = int(argv[2]), int(argv[3])
        write_pdf(argv[4], [scatter(points, seed) for seed in range(1, pages + 1)], 960, 540)
    elif len(argv) == 5 and argv[1] == "rects":
        count, pages = int(argv[2]), int(argv[3])
        write_pdf(argv[4], [rects(count, seed) for seed in range(1, pages + 1)], 960, 540)
    elif len(argv) == 4 and argv[1] == "tall":
        pages = int(argv[2])
        write_pdf(argv[3], [tall(page) for page in range(pages)], 1008, 4032)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
