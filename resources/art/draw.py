#!/usr/bin/env python3
"""Draws every bitmap and the icon of the phone-book editor into this folder.

    python3 resources/art/draw.py            # rewrites the .bmp and .ico files beside this script
    python3 resources/art/draw.py --png DIR  # also writes a PNG of each, enlarged, for looking at them

Every button image, check-box strip and small picture is written for 96, 120, 144 and 192 dpi (files
NAME.bmp, NAME_120.bmp, NAME_144.bmp, NAME_192.bmp; see SCALES), the About picture for 96 and 192 dpi.

Plain python3, no third-party modules. The small button images are pixel art written out below as
16 x 16 character grids (one letter per pixel, see PALETTE), so that each can be read and changed here;
the disabled image of a button is derived from its normal image. The pictures (About box, conversion
prompt, headers) and the icon are drawn from shapes with anti-aliasing.

Transparent pixels of every keyed bitmap are RGB(0,128,0) exactly (TRANSPARENT). No drawn pixel may
have that colour: the drawing nudges such pixels.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSPARENT = (0, 128, 0)

# ---------------------------------------------------------------------------------------------------
# Canvas with anti-aliased polygon filling.


class Canvas:
    """RGBA image, floats 0..255 for colour and 0..1 for alpha, origin top-left."""

    def __init__(self, w, h, fill=(0, 0, 0, 0.0)):
        self.w, self.h = w, h
        self.px = [[list(fill) for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b = color[:3]
        a = (color[3] if len(color) > 3 else 1.0) * min(cover, 1.0)
        p = self.px[y][x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def set(self, x, y, color):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = [color[0], color[1], color[2], color[3] if len(color) > 3 else 1.0]

    def fill(self, contours, color, ss=5):
        """Fills one shape made of closed contours (even-odd rule). color is an (r,g,b[,a]) tuple or a
        function (x, y) -> (r,g,b[,a]) evaluated at pixel centres."""
        if contours and isinstance(contours[0][0], (int, float)):
            contours = [contours]
        ys = [p[1] for c in contours for p in c]
        y0, y1 = max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))))
        edges = []
        for c in contours:
            for i in range(len(c)):
                (xa, ya), (xb, yb) = c[i], c[(i + 1) % len(c)]
                if ya != yb:
                    edges.append((xa, ya, xb, yb))
        cov = {}
        for sy in range(y0 * ss, y1 * ss):
            y = (sy + 0.5) / ss
            xs = []
            for xa, ya, xb, yb in edges:
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            row = cov.setdefault(sy // ss, {})
            for i in range(0, len(xs) - 1, 2):
                xa, xb = max(0.0, xs[i]), min(float(self.w), xs[i + 1])
                if xb <= xa:
                    continue
                for px in range(int(xa), min(self.w, int(math.ceil(xb)))):
                    part = min(xb, px + 1) - max(xa, px)
                    if part > 0:
                        row[px] = row.get(px, 0.0) + part / ss
        for py, row in cov.items():
            for px, c in row.items():
                col = color(px + 0.5, py + 0.5) if callable(color) else color
                self.blend(px, py, col, c)

    # Shapes, all in pixel coordinates (floats).
    def rect(self, x, y, w, h, color):
        self.fill([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], color)

    def round_rect(self, x, y, w, h, r, color):
        self.fill(round_rect(x, y, w, h, r), color)

    def ellipse(self, cx, cy, rx, ry, color):
        self.fill(ellipse(cx, cy, rx, ry), color)

    def line(self, x0, y0, x1, y1, width, color):
        self.fill(thick_line(x0, y0, x1, y1, width), color)

    def polyline(self, pts, width, color):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], width, color)
            self.ellipse(b[0], b[1], width / 2, width / 2, color)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y][x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, p, 1.0)


def round_rect(x, y, w, h, r, steps=8):
    r = min(r, w / 2, h / 2)
    pts = []
    for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ellipse(cx, cy, rx, ry, steps=None):
    steps = steps or max(16, int(2 * math.pi * max(rx, ry)))
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def thick_line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / n * width / 2, dx / n * width / 2
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def arc(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgradient(y0, y1, c0, c1):
    return lambda x, y: mix(c0, c1, (y - y0) / ((y1 - y0) or 1))


class ScaledCanvas(Canvas):
    """A canvas whose drawing coordinates are multiplied by k: a picture drawn for one size, at another."""

    def __init__(self, w, h, k, fill=(0, 0, 0, 0.0)):
        super().__init__(w, h, fill)
        self.k = k

    def fill(self, contours, color, ss=5):
        if contours and isinstance(contours[0][0], (int, float)):
            contours = [contours]
        k = self.k
        scaled = [[(x * k, y * k) for x, y in c] for c in contours]
        col = (lambda x, y: color(x / k, y / k)) if callable(color) else color
        Canvas.fill(self, scaled, col, ss)


# ---------------------------------------------------------------------------------------------------
# Larger sizes of the pixel-art images, for screens of more dots per inch: the 16 x 16 art is enlarged
# with an edge-preserving pixel-art rule (each pixel becomes 2 x 2 or 3 x 3 pixels whose corners follow
# the diagonals of its neighbours), then reduced by area to the size wanted, so that the images stay
# sharp at their own size and are never stretched on screen.


def _px(cv, x, y):
    x, y = max(0, min(cv.w - 1, x)), max(0, min(cv.h - 1, y))
    return tuple(cv.px[y][x])


def scale2x(cv):
    out = Canvas(cv.w * 2, cv.h * 2)
    for y in range(cv.h):
        for x in range(cv.w):
            e = _px(cv, x, y)
            b, d, f, h = _px(cv, x, y - 1), _px(cv, x - 1, y), _px(cv, x + 1, y), _px(cv, x, y + 1)
            e0 = e1 = e2 = e3 = e
            if b != h and d != f:
                e0 = d if d == b else e
                e1 = f if b == f else e
                e2 = d if d == h else e
                e3 = f if h == f else e
            for (dx, dy), c in zip(((0, 0), (1, 0), (0, 1), (1, 1)), (e0, e1, e2, e3)):
                out.px[y * 2 + dy][x * 2 + dx] = list(c)
    return out


def scale3x(cv):
    out = Canvas(cv.w * 3, cv.h * 3)
    for y in range(cv.h):
        for x in range(cv.w):
            a, b, c = _px(cv, x - 1, y - 1), _px(cv, x, y - 1), _px(cv, x + 1, y - 1)
            d, e, f = _px(cv, x - 1, y), _px(cv, x, y), _px(cv, x + 1, y)
            g, h, i = _px(cv, x - 1, y + 1), _px(cv, x, y + 1), _px(cv, x + 1, y + 1)
            cells = [e] * 9
            if b != h and d != f:
                cells[0] = d if d == b else e
                cells[1] = b if (d == b and e != c) or (b == f and e != a) else e
                cells[2] = f if b == f else e
                cells[3] = d if (d == b and e != g) or (d == h and e != a) else e
                cells[5] = f if (b == f and e != i) or (h == f and e != c) else e
                cells[6] = d if d == h else e
                cells[7] = h if (d == h and e != i) or (h == f and e != g) else e
                cells[8] = f if h == f else e
            for k, col in enumerate(cells):
                out.px[y * 3 + k // 3][x * 3 + k % 3] = list(col)
    return out


def resample(cv, w, h):
    """Area-weighted reduction (or enlargement) to w x h, with colours weighted by their coverage."""
    out = Canvas(w, h)
    sx, sy = cv.w / w, cv.h / h
    for oy in range(h):
        y0, y1 = oy * sy, (oy + 1) * sy
        for ox in range(w):
            x0, x1 = ox * sx, (ox + 1) * sx
            acc, area = [0.0, 0.0, 0.0, 0.0], 0.0
            for iy in range(int(y0), min(cv.h, int(math.ceil(y1)))):
                wy = min(y1, iy + 1) - max(y0, iy)
                for ix in range(int(x0), min(cv.w, int(math.ceil(x1)))):
                    wgt = wy * (min(x1, ix + 1) - max(x0, ix))
                    r, g, b, a = cv.px[iy][ix]
                    acc[0] += r * a * wgt
                    acc[1] += g * a * wgt
                    acc[2] += b * a * wgt
                    acc[3] += a * wgt
                    area += wgt
            alpha = acc[3] / area if area else 0.0
            if acc[3] > 0:
                out.px[oy][ox] = [acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], alpha]
    return out


def enlarged(cv, w, h):
    """The pixel art cv at w x h pixels."""
    if (w, h) == (cv.w, cv.h):
        return cv
    if (w, h) == (cv.w * 2, cv.h * 2):
        return scale2x(cv)
    big = scale3x(cv) if w * 2 == cv.w * 3 else scale2x(scale2x(cv))
    return resample(big, w, h)


# The screens the images are drawn for, as (suffix of the file name, scale against 96 dpi). The resource
# of an image for a scale is the 96-dpi image's id plus the step of that scale (resource.h, IDB_AT_...).
SCALES = (("", 1.0), ("_120", 1.25), ("_144", 1.5), ("_192", 2.0))


def scaled_size(n, k):
    return int(n * k + 0.5)


# ---------------------------------------------------------------------------------------------------
# Writing BMP, ICO and PNG files.


def to_rgb_rows(canvas, background=None, keyed=True, threshold=0.4):
    """Rows of (r,g,b) byte tuples. Keyed: pixels with alpha below threshold become TRANSPARENT, others are
    flattened over a light dialog grey, so that anti-aliased edges do not fringe green. Not keyed: flattened
    over background."""
    flat = (240, 240, 240) if keyed else background
    rows = []
    for row in canvas.px:
        out = []
        for r, g, b, a in row:
            if keyed and a < threshold:
                out.append(TRANSPARENT)
                continue
            if keyed:
                a = min(1.0, a / 0.85) if a < 0.85 else 1.0
            c = tuple(int(round(v * a + f * (1 - a))) for v, f in zip((r, g, b), flat))
            if keyed and c == TRANSPARENT:
                c = (0, 129, 0)
            out.append(c)
        rows.append(out)
    return rows


def write_bmp24(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def quantize(rows, colors=256):
    """Median cut: returns (palette, index rows)."""
    counts = {}
    for row in rows:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    boxes = [list(counts.items())]
    while len(boxes) < colors:
        best, best_i, best_axis = -1, None, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for axis in range(3):
                vals = [c[0][axis] for c in box]
                spread = (max(vals) - min(vals)) * math.log(1 + sum(n for _, n in box))
                if spread > best:
                    best, best_i, best_axis = spread, i, axis
        if best_i is None:
            break
        box = sorted(boxes.pop(best_i), key=lambda cn: cn[0][best_axis])
        total, acc, cut = sum(n for _, n in box), 0, 1
        for k, (_, n) in enumerate(box):
            acc += n
            if acc >= total / 2:
                cut = max(1, min(len(box) - 1, k + 1))
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[i] * n for c, n in box) / total)) for i in range(3)))
    nearest = {}
    for c in counts:
        nearest[c] = min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, palette[i])))
    return palette, [[nearest[c] for c in row] for row in rows]


def write_bmp8(path, rows):
    palette, idx = quantize(rows)
    palette += [(0, 0, 0)] * (256 - len(palette))
    h, w = len(idx), len(idx[0])
    stride = (w + 3) & ~3
    data = bytearray()
    for row in reversed(idx):
        data += bytes(row) + b"\0" * (stride - w)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    off = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 3780, 3780, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + data)


def rgba_bytes(canvas):
    out = []
    for row in canvas.px:
        out.append([(int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))) for r, g, b, a in row])
    return out


def png_bytes(pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, pixels, scale=1):
    if scale > 1:
        pixels = [[p for p in row for _ in range(scale)] for row in pixels for _ in range(scale)]
    with open(path, "wb") as f:
        f.write(png_bytes(pixels))


def ico_dib(pixels):
    """32-bit BGRA DIB entry of an icon, with its AND mask."""
    h, w = len(pixels), len(pixels[0])
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return info + xor + bytes(mask)


def write_ico(path, images):
    """images: list of RGBA pixel rows, one per size; 256 is stored as PNG."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for px in images:
        size = len(px)
        blob = png_bytes(px) if size >= 256 else ico_dib(px)
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


# ---------------------------------------------------------------------------------------------------
# Pixel-art button images. One letter per pixel; '.' is transparent.

PALETTE = {
    ".": None,
    "k": (0, 0, 0), "K": (64, 64, 64), "g": (128, 128, 128), "l": (192, 192, 192), "L": (224, 224, 224),
    "w": (255, 255, 255),
    "b": (0, 40, 120), "B": (30, 100, 210), "c": (120, 175, 240), "C": (200, 225, 255),
    "G": (0, 96, 0), "e": (40, 170, 40), "E": (140, 220, 120),
    "R": (128, 0, 0), "r": (210, 30, 30), "p": (245, 120, 110),
    "Y": (170, 120, 0), "y": (250, 210, 70), "Z": (255, 240, 170),
    "s": (245, 200, 160), "S": (200, 140, 100),
    "h": (235, 90, 40), "H": (160, 45, 15),
}


def grid(lines):
    """Canvas from a list of equal-length strings."""
    h, w = len(lines), len(lines[0])
    cv = Canvas(w, h)
    for y, line in enumerate(lines):
        assert len(line) == w, (line, w)
        for x, ch in enumerate(line):
            c = PALETTE[ch]
            if c is not None:
                cv.set(x, y, c)
    return cv


def disabled(cv):
    """The disabled image of a button: the same shape in washed-out grey."""
    out = Canvas(cv.w, cv.h)
    for y in range(cv.h):
        for x in range(cv.w):
            r, g, b, a = cv.px[y][x]
            if a > 0:
                lum = 0.3 * r + 0.59 * g + 0.11 * b
                v = 150 + lum * 0.38
                out.set(x, y, (v, v, v, a))
    return out


HELP = [
    "................",
    ".....bbbbbb.....",
    "...bbBBBBBBbb...",
    "..bBBBwwwwBBBb..",
    "..bBBwwBBwwBBb..",
    ".bBBBwwBBwwBBBb.",
    ".bBBBBBBBwwBBBb.",
    ".bBBBBBBwwBBBBb.",
    ".bBBBBBwwBBBBBb.",
    ".bBBBBBwwBBBBBb.",
    "..bBBBBBBBBBBb..",
    "..bBBBBwwBBBBb..",
    "...bbBBwwBBbb...",
    ".....bbbbbb.....",
    "................",
    "................",
]

# One person, with a green plus: a new entry.
NEW_ENTRY = [
    "................",
    ".....KKKK.......",
    "....KssssK......",
    "...KssssssK.....",
    "...KssssssK.....",
    "...KssssssK.....",
    "....KssssK......",
    "..KKBKKKKBKK....",
    ".KBBBBccBBBBK...",
    ".KBBBBccBB.GGGG.",
    ".KBBBBBBBB.GeeG.",
    ".KBBBBBBGGGGeeGG",
    ".KBBBBBBGeeeeeeG",
    ".KKKKKKKGeeeeeeG",
    "........GGGGeeGG",
    "...........GGGG.",
]

# Two people, with a green plus: a new group.
NEW_GROUP = [
    "................",
    "........KKKK....",
    ".KKK...KssssK...",
    "KsssK..KssssK...",
    "KsssK..KssssK...",
    "KsssK...KssK....",
    ".KsK..KKBBBBKK..",
    "KKrKKKBBBBBBBBK.",
    "KrrrrKBBBBBBBBK.",
    "KrrrrKBBBB.GGGG.",
    "KrrrrKBBBB.GeeG.",
    "KrrrrKBBGGGGeeGG",
    "KrrrrKBBGeeeeeeG",
    "KKKKKKKKGeeeeeeG",
    "........GGGGeeGG",
    "...........GGGG.",
]

# A pencil writing on a card: edit the selected row.
EDIT = [
    "...........KK...",
    "..........KppK..",
    ".........KppppK.",
    "KKKKKKKKKYppppK.",
    "KwwwwwwwKyYppK..",
    "KwggggwKyyyYK...",
    "KwwwwwKyyyyK....",
    "KwgggKyyyyK.....",
    "KwwwKyyyyK......",
    "KwggKyyyK.......",
    "KwwKZyyK........",
    "KwgKZZK.........",
    "KwwKKK..........",
    "KwwwwwwwwwwwwK..",
    "KKKKKKKKKKKKKK..",
    "................",
]

# A red cross: delete the selected rows.
DELETE = [
    "................",
    "................",
    "..RR.......RR...",
    ".RrrR.....RrrR..",
    ".RrrrR...RrrrR..",
    "..RrrrR.RrrrR...",
    "...RrrrRrrrR....",
    "....RrrrrrR.....",
    "....RrrrrrR.....",
    "...RrrrRrrrR....",
    "..RrrrR.RrrrR...",
    ".RrrrR...RrrrR..",
    ".RrrR.....RrrR..",
    "..RR.......RR...",
    "................",
    "................",
]

# A book with a drop-down arrow: the book menu.
BOOK_MENU = [
    "................",
    ".bbbbbbbbb......",
    "bBBBBBBBBwb.....",
    "bBwwwwwBBwb.....",
    "bBBBBBBBBwb.....",
    "bBwwwwwBBwb.....",
    "bBBBBBBBBwb.....",
    "bBBBBBBBBwb.....",
    "bBBBBBBBBwb.....",
    "bBBBBBBBBwb.....",
    "bBBBBBBBBwb.....",
    "bbbbbbbbbwbkkkkk",
    "blllllllllb.kkk.",
    ".bbbbbbbbbb..k..",
    "................",
    "................",
]

# A green arrow into a red personal book: copy the selected rows to the personal book.
COPY_TO_PERSONAL = [
    "................",
    "......GG........",
    "......GeG.......",
    "GGGGGGGeeG......",
    "GeeeeeeeeeG.....",
    "GeeeeeeeeeeG....",
    "GeeeeeeeeeG.....",
    "GGGGGGGeeG......",
    "......GeG.RRRRRR",
    "......GG.RrrrrwR",
    ".........RrwwrwR",
    ".........RrrrrwR",
    ".........RrrrrwR",
    ".........RrrrrwR",
    ".........RRRRRwR",
    ".........RlllllR",
]

# One person with a red minus: remove the selected members.
REMOVE_MEMBER = [
    "................",
    ".....KKKK.......",
    "....KssssK......",
    "...KssssssK.....",
    "...KssssssK.....",
    "...KssssssK.....",
    "....KssssK......",
    "..KKBKKKKBKK....",
    ".KBBBBccBBBBK...",
    ".KBBBBccBBBBK...",
    ".KBBBBBBBBBBK...",
    ".KBBBBBBRRRRRRRR",
    ".KBBBBBBRrrrrrrR",
    ".KKKKKKKRrrrrrrR",
    "........RRRRRRRR",
    "................",
]

# Group editor: add members (one person with a green plus, like a new entry).
GROUP_ADD = NEW_ENTRY

# Add-members dialog: a green arrow down, into the member list below.
ADDMEMBERS_ADD = [
    "................",
    "......GGGG......",
    "......GeeG......",
    "......GeeG......",
    "......GeeG......",
    "......GeeG......",
    "......GeeG......",
    "..GGGGGeeGGGGG..",
    "...GeeeeeeeeG...",
    "....GeeeeeeG....",
    ".....GeeeeG.....",
    "......GeeG......",
    ".......GG.......",
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KKKKKKKKKKKKKK.",
]

MOVE_UP = [
    "................",
    ".......bb.......",
    "......bBBb......",
    ".....bBccBb.....",
    "....bBccccBb....",
    "...bBccccccBb...",
    "..bBBBBccBBBBb..",
    "..bbbbBccBbbbb..",
    "......BccB......",
    "......BccB......",
    "......BccB......",
    "......BccB......",
    "......BccB......",
    "......BBBB......",
    "................",
    "................",
]

MOVE_DOWN = ["................"] + list(reversed(MOVE_UP[:14])) + ["................"]

# An open yellow folder: choose the file.
BROWSE = [
    "................",
    "................",
    "..YYYY..........",
    ".YyyyyY.........",
    "YyyyyyyYYYYYY...",
    "YyZZZZZZZZZZY...",
    "YyZyyyyyyyyyY...",
    "YyZyYYYYYYYYYYYY",
    "YyZYZZZZZZZZZZY.",
    "YyYZyyyyyyyyyyY.",
    "YyYZyyyyyyyyyY..",
    "YYZyyyyyyyyyyY..",
    "YYZyyyyyyyyyY...",
    "YYYYYYYYYYYYY...",
    "................",
    "................",
]

PREVIOUS_ENTRY = [
    "..............",
    "........kk....",
    "......kkkk....",
    "....kkkkkk....",
    "..kkkkkkkk....",
    "..kkkkkkkk....",
    "....kkkkkk....",
    "......kkkk....",
    "........kk....",
    "..............",
]
NEXT_ENTRY = [row[::-1] for row in PREVIOUS_ENTRY]

# ---------------------------------------------------------------------------------------------------
# Check box cells for the field list, drawn without transparency (copied as they are): unchecked,
# checked, greyed.


def checkbox(k=1.0):
    """The three cells side by side; k is the scale against the 11 x 11 cells of 96 dpi."""
    if k == 1.0:
        return checkbox_cells_11()
    n = scaled_size(11, k)
    t = max(1, int(k + 0.5))  # frame line width
    cells = []
    for state in range(3):
        face = (255, 255, 255) if state != 2 else (212, 208, 200)
        cv = ScaledCanvas(n, n, n / 11.0, fill=list(face) + [1.0])
        for y in range(n):
            for x in range(n):
                if x < t or y < t:
                    c = (128, 128, 128)
                elif x >= n - t or y >= n - t:
                    c = (255, 255, 255)
                elif x < 2 * t or y < 2 * t:
                    c = (64, 64, 64)
                elif x >= n - 2 * t or y >= n - 2 * t:
                    c = (212, 208, 200)
                else:
                    continue
                cv.set(x, y, c)
        if state:
            ink = (0, 0, 0) if state == 1 else (128, 128, 128)
            cv.polyline([(2.6, 5.4), (4.5, 7.3), (8.4, 3.4)], 2.2, ink)
        cells.append(to_rgb_rows(cv, background=(255, 255, 255), keyed=False))
    return [cells[0][y] + cells[1][y] + cells[2][y] for y in range(n)]


def checkbox_cells_11():
    cells = []
    for state in range(3):
        rows = []
        for y in range(11):
            row = []
            for x in range(11):
                if x == 0 or y == 0:
                    c = (128, 128, 128)
                elif x == 10 or y == 10:
                    c = (255, 255, 255)
                elif x == 1 or y == 1:
                    c = (64, 64, 64)
                elif x == 9 or y == 9:
                    c = (212, 208, 200)
                else:
                    c = (255, 255, 255) if state != 2 else (212, 208, 200)
                row.append(c)
            rows.append(row)
        if state:
            ink = (0, 0, 0) if state == 1 else (128, 128, 128)
            # The classic 7 x 7 check mark inside the 7 x 7 interior (x, y from 2 to 8).
            for x, y0 in ((2, 4), (3, 5), (4, 6), (5, 5), (6, 4), (7, 3), (8, 2)):
                for dy in range(3):
                    rows[y0 + dy][x] = ink
        cells.append(rows)
    return [cells[0][y] + cells[1][y] + cells[2][y] for y in range(11)]


# ---------------------------------------------------------------------------------------------------
# Drawn pictures.

INK = (30, 30, 40)


def book(cv, x, y, w, h, cover, dark, pages=(250, 248, 235), rings=True, s=1.0):
    """A closed address book seen from the front: cover, page edges at the right, spine rings."""
    cv.round_rect(x + w * 0.08, y + h * 0.03, w * 0.92, h * 0.97, 2.5 * s, (0, 0, 0, 0.25))
    cv.round_rect(x + w * 0.1, y, w * 0.9, h * 0.95, 2 * s, pages)
    cv.round_rect(x, y, w * 0.86, h * 0.95, 2 * s, dark)
    cv.round_rect(x + 1.0 * s, y + 1.0 * s, w * 0.86 - 2 * s, h * 0.95 - 2 * s, 1.5 * s, cover)
    # label on the cover
    cv.round_rect(x + w * 0.28, y + h * 0.16, w * 0.44, h * 0.2, 1 * s, (250, 250, 245))
    cv.rect(x + w * 0.33, y + h * 0.22, w * 0.34, max(0.8, h * 0.025), (120, 120, 130))
    cv.rect(x + w * 0.33, y + h * 0.28, w * 0.25, max(0.8, h * 0.025), (120, 120, 130))
    if rings:
        n = 5
        for i in range(n):
            ry = y + h * (0.12 + 0.72 * i / (n - 1))
            cv.round_rect(x - w * 0.05, ry - h * 0.025, w * 0.16, h * 0.05, h * 0.025, (200, 200, 210))
            cv.round_rect(x - w * 0.05, ry - h * 0.025, w * 0.16, h * 0.02, h * 0.02, (245, 245, 250))


def handset(cv, cx, cy, size, color):
    """A telephone handset, centred, size = its length."""
    s = size
    pts = []
    pts += arc(cx, cy + s * 0.05, s * 0.42, 200, 340, 20)
    pts += list(reversed(arc(cx, cy + s * 0.05, s * 0.26, 200, 340, 20)))
    cv.fill(pts, color)
    for side in (-1, 1):
        ex = cx + side * s * 0.36
        cv.round_rect(ex - s * 0.16, cy - s * 0.02, s * 0.32, s * 0.2, s * 0.08, color)


# The icon at 16 x 16, drawn by hand: at this size the drawn shapes blur.
ICON16 = [
    "................",
    ".bbbbbbbbbbb....",
    "lbBBBBBBBBBbw...",
    ".bBBwwwwwBBbw...",
    "lbBBBBBBBBBbw...",
    ".bBBBBBBBBBbw...",
    "lbBBBBBBBBBbw...",
    ".bBBBBBBBBBbw...",
    "lbBBBBBBBBHHHHw.",
    ".bBBBBBBBHhhhhH.",
    "lbBBBBBBHhwwwwhH",
    ".bBBBBBBHwwwwwwH",
    "lbBBBBBBHwwhhwwH",
    ".bbbbbbbHhhhhhhH",
    "..wwwwwwwHhhhhH.",
    "..........HHHH..",
]


def icon(size):
    """The program's icon: an address book with a telephone handset."""
    if size == 16:
        return grid(ICON16)
    cv = Canvas(size, size)
    s = size / 32.0
    blue, dark = (40, 110, 200), (15, 55, 120)
    book(cv, 5 * s, 2 * s, 24 * s, 28 * s, blue, dark, s=s, rings=size >= 24)
    # tab letters on the page edge
    if size >= 32:
        for i, col in enumerate(((230, 80, 70), (250, 190, 60), (80, 180, 90))):
            cv.round_rect(27.3 * s, (8 + 6 * i) * s, 2.6 * s, 4 * s, 0.8 * s, col)
    # handset on a white round badge at the lower right
    cv.ellipse(21.5 * s, 22.5 * s, 8.2 * s, 8.2 * s, (0, 0, 0, 0.25))
    cv.ellipse(21 * s, 22 * s, 8 * s, 8 * s, (255, 255, 255))
    cv.ellipse(21 * s, 22 * s, 7 * s, 7 * s, (235, 90, 40))
    handset(cv, 21 * s, 21.5 * s, 10.5 * s, (255, 255, 255))
    return cv


def convert_picture(k=1.0):
    """Conversion prompt, 48 x 48 at 96 dpi (k times that): an old grey book, a green arrow, a new blue book."""
    cv = ScaledCanvas(scaled_size(48, k), scaled_size(48, k), k)
    book(cv, 2, 4, 20, 26, (165, 150, 120), (110, 95, 70), pages=(235, 225, 200), s=0.8)
    book(cv, 24, 16, 22, 28, (40, 110, 200), (15, 55, 120), s=0.9)
    # curved arrow from the old book to the new one
    pts = arc(26, 30, 15, 200, 265, 16)
    cv.polyline(pts, 3.2, (30, 150, 40))
    tip = pts[-1]
    cv.fill([(tip[0] + 5, tip[1] + 0.5), (tip[0] - 2.5, tip[1] - 4.5), (tip[0] - 1.5, tip[1] + 5)], (30, 150, 40))
    # a sparkle: the new book is new
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        cv.line(41, 10, 41 + dx * 4, 10 + dy * 4, 1.4, (250, 200, 40))
    cv.ellipse(41, 10, 1.5, 1.5, (255, 230, 120))
    return cv


def header(kind, k=1.0):
    """Import/export header pictures, 32 x 32 at 96 dpi (k times that): a text table and the book, with the
    arrow of the mode."""
    cv = ScaledCanvas(scaled_size(32, k), scaled_size(32, k), k)
    # the delimited text file: a page with rows of cells
    cv.fill([(1, 2), (13, 2), (17, 6), (17, 26), (1, 26)], (120, 120, 130))
    cv.fill([(2, 3), (12.5, 3), (16, 6.5), (16, 25), (2, 25)], (255, 255, 255))
    for r in range(5):
        for c in range(3):
            cv.rect(3.5 + c * 4.2, 9 + r * 3.2, 3.2, 1.6, (90, 120, 170) if r == 0 else (150, 150, 160))
    if kind != "generic":
        book(cv, 17, 10, 14, 20, (40, 110, 200), (15, 55, 120), s=0.6, rings=False)
        green = (30, 150, 40)
        if kind == "import":  # from the file into the book
            cv.line(6, 29, 18, 29, 2.6, green)
            cv.fill([(22, 29), (16, 24.5), (16, 33.5)], green)
        else:  # from the book out to the file
            cv.line(24, 5, 12, 5, 2.6, green)
            cv.fill([(8, 5), (14, 0.5), (14, 9.5)], green)
    return cv


def about_picture(k=1.0):
    """About box picture, 496 x 320 (k times that): a deep blue field, light bands, an address book and a
    fax page at the upper right; the lower part stays calm and dark for the white texts drawn over it."""
    w, h = 496, 320
    cv = ScaledCanvas(scaled_size(w, k), scaled_size(h, k), k)
    top, bottom = (24, 70, 150), (6, 22, 64)
    cv.rect(0, 0, w, h, vgradient(0, h, top, bottom))
    # soft diagonal bands of light
    for i, (x0, alpha) in enumerate(((-60, 0.07), (80, 0.05), (260, 0.06))):
        cv.fill([(x0, 0), (x0 + 140, 0), (x0 + 40, h), (x0 - 100, h)], (255, 255, 255, alpha))
    # a thin rule above the name
    cv.rect(22, 122, 452, 1.2, (255, 255, 255, 0.35))
    # round glow behind the illustration
    for r, a in ((110, 0.05), (80, 0.06), (55, 0.07)):
        cv.ellipse(390, 62, r, r * 0.8, (140, 190, 255, a))
    # fax page flying out of the book
    page = [(390, 18), (446, 10), (458, 88), (402, 96)]
    cv.fill([(x + 3, y + 4) for x, y in page], (0, 0, 0, 0.3))
    cv.fill(page, (252, 252, 248))
    for i in range(7):
        t = 0.18 + i * 0.1
        ax, ay = 390 + (402 - 390) * t + 8, 18 + (96 - 18) * t
        bx, by = ax + 40 - (i % 3) * 7, ay - 6
        cv.line(ax, ay, bx, by - (bx - ax) * 0.0, 1.6, (150, 160, 180))
    # the address book
    book(cv, 318, 24, 80, 100, (40, 110, 200), (15, 55, 120), s=2.6)
    for i, col in enumerate(((230, 80, 70), (250, 190, 60), (80, 180, 90), (120, 150, 230))):
        cv.round_rect(386, 36 + 18 * i, 9, 13, 2.5, col)
    # handset badge
    cv.ellipse(392, 100, 22, 22, (0, 0, 0, 0.3))
    cv.ellipse(390, 98, 21, 21, (255, 255, 255))
    cv.ellipse(390, 98, 18.5, 18.5, (235, 90, 40))
    handset(cv, 390, 96, 27, (255, 255, 255))
    # dotted transmission marks from the page
    for i in range(4):
        cv.ellipse(466 + i * 7, 40 - i * 5, 2.2, 2.2, (255, 255, 255, 0.7 - i * 0.15))
    return cv


# ---------------------------------------------------------------------------------------------------

def main():
    png_dir = None
    if "--png" in sys.argv:
        png_dir = sys.argv[sys.argv.index("--png") + 1]
        os.makedirs(png_dir, exist_ok=True)

    def save_keyed(name, cv, scale=8):
        rows = to_rgb_rows(cv)
        write_bmp24(os.path.join(HERE, name + ".bmp"), rows)
        if png_dir:
            write_png(os.path.join(png_dir, name + ".png"), [[c + (255,) for c in row] for row in rows], scale)

    buttons = {
        "help": HELP,
        "new_entry": NEW_ENTRY, "new_group": NEW_GROUP, "edit": EDIT, "delete": DELETE,
        "book_menu": BOOK_MENU, "copy_to_personal": COPY_TO_PERSONAL,
        "group_add": GROUP_ADD, "addmembers_add": ADDMEMBERS_ADD, "remove_member": REMOVE_MEMBER,
        "move_up": MOVE_UP, "move_down": MOVE_DOWN, "browse": BROWSE,
        "previous_entry": PREVIOUS_ENTRY, "next_entry": NEXT_ENTRY,
    }
    for suffix, k in SCALES:
        for name, art in buttons.items():
            base = grid(art)
            cv = enlarged(base, scaled_size(base.w, k), scaled_size(base.h, k))
            save_keyed(name + suffix, cv)
            if name not in ("help", "previous_entry", "next_entry"):
                save_keyed(name + "_disabled" + suffix, disabled(cv))

        rows = checkbox(k)
        write_bmp24(os.path.join(HERE, "checkbox%s.bmp" % suffix), rows)
        if png_dir:
            write_png(os.path.join(png_dir, "checkbox%s.png" % suffix), [[c + (255,) for c in row] for row in rows], 8)

        save_keyed("convert_picture" + suffix, convert_picture(k), 4)
        save_keyed("impexp_header" + suffix, header("generic", k), 4)
        save_keyed("import_header" + suffix, header("import", k), 4)
        save_keyed("export_header" + suffix, header("export", k), 4)

    # The About picture at 96 dpi and at twice its size, for the box at 144 dpi and more.
    for suffix, k in (("", 1.0), ("_192", 2.0)):
        rows = to_rgb_rows(about_picture(k), background=(0, 0, 0), keyed=False)
        write_bmp8(os.path.join(HERE, "about%s.bmp" % suffix), rows)
        if png_dir:
            write_png(os.path.join(png_dir, "about%s.png" % suffix), [[c + (255,) for c in row] for row in rows])

    images = [rgba_bytes(icon(s)) for s in (16, 24, 32, 48, 256)]
    write_ico(os.path.join(HERE, "PhoneBookEditor.ico"), images)
    if png_dir:
        for px in images:
            write_png(os.path.join(png_dir, "icon%d.png" % len(px)), px, max(1, 128 // len(px)))


if __name__ == "__main__":
    main()
