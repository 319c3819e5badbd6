#!/usr/bin/env python3
"""Writes the interface's plain shapes as white, anti-aliased PNG sprites (tinted by each
image's colour in the content): a rounded rectangle for nine-slice buttons and bars, and a disc.

    tools/make_ui_sprites.py            # writes content/UI/Sprites/*.png and their .sprite.json

Only the standard library is used; the files are checked in, so nothing runs this at build time.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "UI", "Sprites")


def write_png(path, width, height, alpha_at):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            a = max(0.0, min(1.0, alpha_at(x + 0.5, y + 0.5)))
            rows += bytes((255, 255, 255, int(round(a * 255))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def rounded_rect(size, radius):
    def alpha(x, y):
        dx = max(radius - x, 0.0, x - (size - radius))
        dy = max(radius - y, 0.0, y - (size - radius))
        return radius - math.hypot(dx, dy) + 0.5
    return alpha


def disc(size):
    r = size / 2.0
    return lambda x, y: r - math.hypot(x - r, y - r) + 0.5 - 1.0


def main():
    os.makedirs(ROOT, exist_ok=True)
    write_png(os.path.join(ROOT, "RoundRect.png"), 64, 64, rounded_rect(64, 24))
    with open(os.path.join(ROOT, "RoundRect.sprite.json"), "w") as f:
        json.dump({"border": [28, 28, 28, 28]}, f)
        f.write("\n")
    write_png(os.path.join(ROOT, "Disc.png"), 64, 64, disc(64))


if __name__ == "__main__":
    main()
