#!/usr/bin/python3
"""Measures how heavy the text in a picture is drawn: the median length of the
horizontal runs of ink (pixels darker than half way between the lightest and
the darkest), in pixels. A regular face at 13 to 19 px draws stems about 1 to 2
px wide; a bold one 2 to 3.

  stroke_width.py PICTURE.pgm          a binary PGM (P5), as ImageMagick writes it
"""
import statistics
import sys


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P5" or int(fields[3]) > 255:
        sys.exit(f"{path}: not an 8-bit binary PGM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height]
    return width, height, pixels


def runs(width, height, pixels):
    darkest, lightest = min(pixels), max(pixels)
    if lightest - darkest < 64:
        sys.exit("no text in the picture")
    ink = (darkest + lightest) / 2
    found = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        length = 0
        for value in row:
            if value < ink:
                length += 1
            elif length:
                found.append(length)
                length = 0
        if length:
            found.append(length)
    return found


if __name__ == "__main__":
    found = runs(*read_pgm(sys.argv[1]))
    print(f"{statistics.median(found):g}\t{statistics.mean(found):.2f}\t{len(found)}")
