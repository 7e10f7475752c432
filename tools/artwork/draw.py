#!/usr/bin/env python3
"""Draws the window system's own icons, cursors and test pictures as small PNG files in the
classic 16-colour style. Run it again after changing a drawing: python3 tools/artwork/draw.py

Only the standard library is used (zlib for the PNG data)."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The classic 16 colours, and transparency.
BLACK, MAROON, GREEN, OLIVE = (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0)
NAVY, PURPLE, TEAL, SILVER = (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192)
GRAY, RED, LIME, YELLOW = (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0)
BLUE, FUCHSIA, AQUA, WHITE = (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)
CLEAR = None


def save_png(path, pixels):
    """pixels: rows of (r, g, b) or None for transparent."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend((0, 0, 0, 0) if p is None else (p[0], p[1], p[2], 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def canvas(size, fill=CLEAR):
    return [[fill] * size for _ in range(size)]


def disc(px, cx, cy, r, colour, outline=None):
    for y in range(len(px)):
        for x in range(len(px[0])):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if d <= r:
                px[y][x] = outline if outline and d > r - 1.2 else colour


def glyph(px, rows, left, top, colour, scale=1):
    """Stamps a pattern ('#' marks) scaled by whole pixels."""
    for j, row in enumerate(rows):
        for i, mark in enumerate(row):
            if mark == "#":
                for dy in range(scale):
                    for dx in range(scale):
                        px[top + j * scale + dy][left + i * scale + dx] = colour


def shadow(px, dx=2, dy=2):
    """A grey drop shadow under the opaque pixels, where it falls on transparency."""
    size = len(px)
    out = [row[:] for row in px]
    for y in range(size):
        for x in range(size):
            sx, sy = x - dx, y - dy
            if px[y][x] is CLEAR and 0 <= sx < size and 0 <= sy < size and px[sy][sx] is not CLEAR:
                out[y][x] = GRAY
    return out


def stop_icon():
    px = canvas(32)
    disc(px, 15, 15, 14, RED, BLACK)
    # The white cross, four pixels thick.
    for i in range(9, 22):
        for t in range(-1, 2):
            px[i][i + t] = WHITE
            px[i][30 - i + t] = WHITE
    return shadow(px)


def exclamation_icon():
    px = canvas(32)
    # A yellow triangle with a black edge, point up.
    for y in range(2, 30):
        half = (y - 2) * 14 / 27
        for x in range(32):
            inside = abs(x + 0.5 - 16) <= half
            edge = abs(x + 0.5 - 16) > half - 1.5 or y >= 28
            if inside:
                px[y][x] = BLACK if edge else YELLOW
    glyph(px, ["#", "#", "#", "#", "#", " ", "#"], 14, 11, BLACK, 2)
    return shadow(px)


def balloon(px, colour):
    disc(px, 15, 13, 12, colour, BLACK)
    # The balloon's tail, down to the left.
    for j in range(6):
        for i in range(4 - j // 2):
            px[23 + j][9 - j + i] = colour
        px[23 + j][9 - j] = BLACK
        px[23 + j][9 - j + 4 - j // 2] = BLACK


def question_icon():
    px = canvas(32)
    balloon(px, WHITE)
    glyph(px, [" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "  ##  ", "      ", "  ##  ", "  ##  "],
          9, 4, BLUE, 2)
    return shadow(px)


def information_icon():
    px = canvas(32)
    balloon(px, WHITE)
    glyph(px, ["##", "  ", "##", "##", "##", "##", "##"], 13, 5, BLUE, 2)
    glyph(px, ["####"], 11, 19, BLUE, 2)
    glyph(px, ["##"], 11, 9, BLUE, 2)
    return shadow(px)


def gallery_icon():
    """A small window with a blue caption and three coloured tiles."""
    px = canvas(32)
    for y in range(4, 28):
        for x in range(2, 30):
            px[y][x] = BLACK if x in (2, 29) or y in (4, 27) else SILVER
    for y in range(5, 10):
        for x in range(3, 29):
            px[y][x] = NAVY
    for i, colour in enumerate((RED, GREEN, BLUE)):
        for y in range(13, 23):
            for x in range(5 + i * 8, 12 + i * 8):
                px[y][x] = colour if x not in (5 + i * 8, 11 + i * 8) and y not in (13, 22) else BLACK
    return px


def cross_cursor():
    """A thin black cross with a white border; its hot spot is the centre (7, 7)."""
    px = canvas(16)
    for i in range(16):
        for t in (-1, 1):
            if 0 <= 7 + t < 16:
                px[7 + t][i] = WHITE
                px[i][7 + t] = WHITE
    for i in range(16):
        px[7][i] = BLACK
        px[i][7] = BLACK
    return px


def tiles_bitmap():
    """A 16-colour strip of four 16x16 tiles, for tests of bitmaps from resources."""
    px = [[SILVER] * 64 for _ in range(16)]
    for i, colour in enumerate((RED, GREEN, BLUE, YELLOW)):
        for y in range(2, 14):
            for x in range(i * 16 + 2, i * 16 + 14):
                px[y][x] = colour
    return px


def main():
    for name, pixels in {
        "stop.png": stop_icon(),
        "exclamation.png": exclamation_icon(),
        "question.png": question_icon(),
        "information.png": information_icon(),
        "gallery.png": gallery_icon(),
        "cross.png": cross_cursor(),
        "tiles.png": tiles_bitmap(),
    }.items():
        save_png(os.path.join(HERE, name), pixels)


if __name__ == "__main__":
    main()
