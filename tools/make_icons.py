#!/usr/bin/env python3
"""Derives every icon file from the master drawing res/icons/reactance.svg:

- res/icons/reactance-N.png for the desktop's hicolor theme and the Qt resource;
- res/reactance.ico, the Windows icon MAINICON: one 48 x 48 image at 32 bits per
  pixel, stored as a bitmap (BITMAPINFOHEADER, bottom-up BGRA colour with alpha,
  then the 1-bit AND mask), not PNG-compressed, so that every Windows version
  reads it.

Run it from anywhere after changing the master; it needs rsvg-convert (Debian's
librsvg2-bin). The outputs are committed, so a build needs no converter."""

import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MASTER = os.path.join(ROOT, "res", "icons", "reactance.svg")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICO_SIZE = 48


def render(size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", out,
                    MASTER], check=True)


def read_png_rgba(path):
    """Width, height and rows of (r, g, b, a) bytes of an 8-bit RGBA, non-interlaced
    PNG, which is what rsvg-convert writes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: expected 8-bit RGBA without interlacing")
    raw = zlib.decompress(idat)
    stride, bpp = width * 4, 4
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            up_left = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def ico_bytes(width, height, rows):
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):  # bitmaps are stored bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            if a == 0:
                # A legacy (mask-only) blit XORs the colour onto the screen:
                # where the mask shows the background the colour must be black.
                r = g = b = 0
                bits[x // 8] |= 0x80 >> (x % 8)
            colour += bytes((b, g, r, a))
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(colour) + len(mask),
                       0, 0, 0, 0)
    image = info + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image),
                        6 + 16)
    return directory + entry + image


def main():
    icons = os.path.join(ROOT, "res", "icons")
    for size in SIZES:
        render(size, os.path.join(icons, f"reactance-{size}.png"))
    width, height, rows = read_png_rgba(os.path.join(icons, f"reactance-{ICO_SIZE}.png"))
    ico = ico_bytes(width, height, rows)
    with open(os.path.join(ROOT, "res", "reactance.ico"), "wb") as f:
        f.write(ico)
    print(f"wrote {len(SIZES)} PNGs and res/reactance.ico ({len(ico)} bytes)")


if __name__ == "__main__":
    main()
