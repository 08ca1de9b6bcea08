#!/usr/bin/env python3
"""Draws Krellix's artwork: the tree icons, the banner and the window icon.

The PNG files under resources/ are what the program uses; this script is how
they were made, so they can be re-made after a change here.  It needs nothing
but the Python standard library.

    python3 tools/draw_artwork.py            # writes into resources/
    python3 tools/draw_artwork.py OUT_DIR    # writes into OUT_DIR instead
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------
# A tiny RGBA canvas and PNG writer.


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def blend(self, x, y, colour, alpha):
        """Paints colour over the pixel with the given coverage (0..1)."""
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        alpha = min(alpha, 1.0) * colour[3] / 255
        dst = self.pixels[y * self.width + x]
        dst_a = dst[3] / 255
        out_a = alpha + dst_a * (1 - alpha)
        if out_a <= 0:
            return
        for i in range(3):
            dst[i] = round((colour[i] * alpha + dst[i] * dst_a * (1 - alpha)) / out_a)
        dst[3] = round(out_a * 255)

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                self.blend(x, y, colour, 1.0)

    def fill(self, shape, colour, samples=4):
        """Fills a shape (see below) with smoothed edges."""
        x0, y0, x1, y1 = shape.bounds
        for y in range(max(int(math.floor(y0)), 0), min(int(math.ceil(y1)), self.height)):
            for x in range(max(int(math.floor(x0)), 0), min(int(math.ceil(x1)), self.width)):
                cover = coverage(shape, x, y, samples)
                if cover:
                    self.blend(x, y, colour, cover)

    def paint_map(self, rows, palette):
        """Paints a pixel map: one character per pixel, '.' is left untouched."""
        for y, row in enumerate(rows):
            for x, key in enumerate(row):
                if key != ".":
                    self.blend(x, y, palette[key], 1.0)

    def save(self, path):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)  # filter type: none
            for x in range(self.width):
                raw.extend(self.get(x, y))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
               + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


def coverage(shape, x, y, samples):
    """Share of the pixel (x, y) that lies inside the shape."""
    inside = 0
    for j in range(samples):
        for i in range(samples):
            if shape.contains(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                inside += 1
    return inside / (samples * samples)


# --------------------------------------------------------------------------
# Shapes in pixel coordinates (pixel (x, y) covers x..x+1, y..y+1).


class Shape:
    def __init__(self, contains, bounds):
        self.contains = contains
        self.bounds = bounds

    def __or__(self, other):
        a, b = self.bounds, other.bounds
        return Shape(lambda x, y: self.contains(x, y) or other.contains(x, y),
                     (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])))

    def __and__(self, other):
        a, b = self.bounds, other.bounds
        return Shape(lambda x, y: self.contains(x, y) and other.contains(x, y),
                     (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])))

    def __sub__(self, other):
        return Shape(lambda x, y: self.contains(x, y) and not other.contains(x, y),
                     self.bounds)

    def moved(self, dx, dy):
        b = self.bounds
        return Shape(lambda x, y: self.contains(x - dx, y - dy),
                     (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy))

    def scaled(self, factor, factor_y=None):
        fy = factor if factor_y is None else factor_y
        b = self.bounds
        return Shape(lambda x, y: self.contains(x / factor, y / fy),
                     (b[0] * factor, b[1] * fy, b[2] * factor, b[3] * fy))


def box(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def contains(x, y):
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside

    return Shape(contains, (min(xs), min(ys), max(xs), max(ys)))


def ellipse(cx, cy, rx, ry):
    return Shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def grow(shape, radius, steps=12):
    """The shape widened by radius in every direction (an outline's outer edge)."""
    offsets = [(0.0, 0.0)]
    for k in range(steps):
        a = 2 * math.pi * k / steps
        offsets.append((radius * math.cos(a), radius * math.sin(a)))
    b = shape.bounds
    return Shape(lambda x, y: any(shape.contains(x - dx, y - dy) for dx, dy in offsets),
                 (b[0] - radius, b[1] - radius, b[2] + radius, b[3] + radius))


# --------------------------------------------------------------------------
# Tree icons: 16 x 16 pixel maps, one character per pixel.

FOLDER_YELLOW = {
    "o": (138, 100, 12, 255),   # outline
    "h": (255, 244, 184, 255),  # lit edge
    "f": (250, 212, 92, 255),   # face
    "s": (226, 168, 40, 255),   # shade
    "d": (196, 140, 28, 255),   # inside, in shadow
}

FOLDER_GREY = {
    "o": (92, 92, 92, 255),
    "h": (244, 244, 244, 255),
    "f": (204, 204, 204, 255),
    "s": (168, 168, 168, 255),
    "d": (140, 140, 140, 255),
}

PAGE = {
    "o": (88, 88, 88, 255),     # outline
    "w": (255, 255, 255, 255),  # paper
    "g": (226, 226, 226, 255),  # paper in shade, right and bottom edge
    "c": (200, 200, 200, 255),  # folded corner
    "t": (96, 112, 148, 255),   # line of text
}

FOLDER_CLOSED = [
    "................",
    "................",
    ".ooooo..........",
    "ohhhhho.........",
    "ohfffffoooooooo.",
    "ohhhhhhhhhhhhhso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "ohffffffffffffso",
    "osssssssssssssso",
    ".ooooooooooooooo",
    "................",
]

FOLDER_OPEN = [
    "................",
    "................",
    ".ooooo..........",
    "ohhhhho.........",
    "ohdddddoooooooo.",
    "ohddddddddddddo.",
    "ohdddooooooooooo",
    "ohddohhhhhhhhhho",
    "ohdohffffffffffo",
    "ohdohfffffffffo.",
    "ohohffffffffffo.",
    "ohohfffffffffso.",
    "oohffffffffffso.",
    "oohssssssssssso.",
    ".oooooooooooooo.",
    "................",
]

PAGE_BLANK = [
    "..oooooooo......",
    "..owwwwwwoo.....",
    "..owwwwwwoco....",
    "..owwwwwwocco...",
    "..owwwwwwoccco..",
    "..owwwwwwooooo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..owwwwwwwwwgo..",
    "..oggggggggggo..",
    "..oooooooooooo..",
]

PAGE_NOTE = [
    "..oooooooo......",
    "..owwwwwwoo.....",
    "..owttttwoco....",
    "..owwwwwwocco...",
    "..owttttwoccco..",
    "..owwwwwwooooo..",
    "..owttttttttgo..",
    "..owwwwwwwwwgo..",
    "..owtttttttwgo..",
    "..owwwwwwwwwgo..",
    "..owttttttttgo..",
    "..owwwwwwwwwgo..",
    "..owtttttwwwgo..",
    "..owwwwwwwwwgo..",
    "..oggggggggggo..",
    "..oooooooooooo..",
]


def tree_icons():
    icons = {
        "folder-closed": (FOLDER_CLOSED, FOLDER_YELLOW),
        "folder-open": (FOLDER_OPEN, FOLDER_YELLOW),
        "folder-empty": (FOLDER_CLOSED, FOLDER_GREY),
        "demo": (PAGE_BLANK, PAGE),
        "demo-note": (PAGE_NOTE, PAGE),
    }
    out = {}
    for name, (rows, palette) in icons.items():
        canvas = Canvas(16, 16)
        canvas.paint_map(rows, palette)
        out[name] = canvas
    return out


# --------------------------------------------------------------------------
# The name "Krellix" in a heavy geometric face drawn from shapes.  Letters sit
# on the baseline y = 37 with capitals 32 pixels high and small letters 22.

CAP, XTOP, BASE = 5.0, 15.0, 37.0


def glyph_k(x):
    stem = box(x, CAP, x + 7, BASE)
    arm = polygon([(x + 7, CAP + 14.5), (x + 18.5, CAP), (x + 27.5, CAP), (x + 7, CAP + 25)])
    leg = polygon([(x + 9, CAP + 20), (x + 14, CAP + 14.5), (x + 28, BASE), (x + 19, BASE)])
    return stem | arm | leg, 28


def glyph_r(x):
    stem = box(x, XTOP, x + 7, BASE)
    cy = XTOP + 14
    arm = (ellipse(x + 18, cy, 13, 14) - ellipse(x + 18, cy, 11, 7)) & box(x + 5, XTOP, x + 18, cy)
    return stem | arm, 18


def glyph_e(x):
    cx, cy = x + 12, XTOP + 11
    ring = ellipse(cx, cy, 12, 11) - ellipse(cx, cy, 5, 4.5)
    bar = box(x + 2, cy - 1.5, x + 22, cy + 1.5)
    mouth = polygon([(cx, cy + 1.5), (x + 25, cy + 1.5), (x + 25, cy + 7.5)])
    return (ring | bar) - mouth, 24


def glyph_l(x):
    return box(x, CAP, x + 7, BASE), 7


def glyph_i(x):
    return box(x, XTOP, x + 7, BASE) | box(x, CAP, x + 7, CAP + 7), 7


def glyph_x(x):
    down = polygon([(x, XTOP), (x + 9, XTOP), (x + 24, BASE), (x + 15, BASE)])
    up = polygon([(x + 15, XTOP), (x + 24, XTOP), (x + 9, BASE), (x, BASE)])
    return down | up, 24


def wordmark(left, gap):
    """The shape of "Krellix" starting at x = left."""
    word = None
    x = left
    for draw in (glyph_k, glyph_r, glyph_e, glyph_l, glyph_l, glyph_i, glyph_x):
        shape, width = draw(x)
        word = shape if word is None else word | shape
        x += width + gap
    return word


# --------------------------------------------------------------------------
# The banner: 430 x 285, a light grey band with the name over a black field
# whose thin grey lines frame the option rows on the left.

BANNER_W, BANNER_H = 430, 285
BAND_H = 44
FRAME_LEFT, FRAME_RIGHT, FRAME_TOP = 15, 157, 68
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
RED = (204, 20, 20, 255)
FRAME_GREY = (150, 150, 150, 255)


def banner():
    canvas = Canvas(BANNER_W, BANNER_H, BLACK)
    for y in range(BAND_H):
        level = round(226 - 44 * y / (BAND_H - 1))  # light at the top, a shade darker below
        canvas.rect(0, y, BANNER_W, y + 1, (level, level, level, 255))
    canvas.rect(0, 0, BANNER_W, 1, (240, 240, 240, 255))
    canvas.rect(0, BAND_H - 1, BANNER_W, BAND_H, (120, 120, 120, 255))

    # Black letters in a white rim over a red shadow, starting in line with the frame.
    word = wordmark(FRAME_LEFT, 4)
    rim = grow(word, 1.5)
    canvas.fill(rim.moved(3, 3), RED)
    canvas.fill(rim, WHITE)
    canvas.fill(word, BLACK)

    # The frame fades out towards the bottom of the picture.
    for y in range(FRAME_TOP, BANNER_H):
        fade = 1 - (y - FRAME_TOP) / (BANNER_H - FRAME_TOP)
        canvas.blend(FRAME_LEFT, y, FRAME_GREY, fade)
        canvas.blend(FRAME_RIGHT, y, FRAME_GREY, fade)
    canvas.rect(FRAME_LEFT, FRAME_TOP, FRAME_RIGHT + 1, FRAME_TOP + 1, FRAME_GREY)
    return canvas


# --------------------------------------------------------------------------
# The window icon: a red reel with a black rim and the K of the name in white.
# Drawn on a 16-unit grid so the stem and the rim stay sharp at every size.


def window_icon(size):
    scale = size / 16
    canvas = Canvas(size, size)
    canvas.fill(ellipse(8, 8, 7.5, 7.5).scaled(scale), BLACK)
    canvas.fill(ellipse(8, 8, 6.5, 6.5).scaled(scale), RED)
    k = glyph_k(0)[0].moved(0, -CAP).scaled(2 / 7, 8 / (BASE - CAP)).moved(4, 4)
    canvas.fill(k.scaled(scale), WHITE)
    return canvas


# --------------------------------------------------------------------------


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for name, canvas in tree_icons().items():
        canvas.save(os.path.join(root, "icons", name + ".png"))
    banner().save(os.path.join(root, "banner.png"))
    for size in (16, 32, 48, 128):
        window_icon(size).save(os.path.join(root, "icons", "krellix-%d.png" % size))


if __name__ == "__main__":
    main()
