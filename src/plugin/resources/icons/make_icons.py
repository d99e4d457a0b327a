#!/usr/bin/env python3
"""Draws the plug-in's two icons from the text art beside this script.

Each .txt file is one picture, a character a pixel; lines starting with '#'
are comments. Run it after changing the art; it rewrites the .ico files that
the resource script and the POSIX build embed. Both icons are 16-colour
(4 bits a pixel) with the standard Windows palette, as the host expects.
"""
import pathlib
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEY = {"K": 0, "R": 1, "G": 8, "S": 7, "B": 4, "Y": 11, "W": 15, "C": 6}
TRANSPARENT = "."


def read_art(path):
    rows = [line.rstrip("\n") for line in path.read_text().splitlines()
            if not line.startswith("#")]
    size = len(rows)
    if any(len(row) != size for row in rows):
        raise SystemExit(f"{path}: the picture must be square")
    return rows


def icon_bytes(rows):
    size = len(rows)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for row in reversed(rows):  # bitmaps are stored bottom-up
        nibbles = [KEY.get(ch, 0) for ch in row]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(packed.ljust(xor_stride, b"\0"))
        mask = 0
        for ch in row:
            mask = (mask << 1) | (1 if ch == TRANSPARENT else 0)
        mask <<= and_stride * 8 - size
        and_rows.append(mask.to_bytes(and_stride, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor_rows) * xor_stride + len(and_rows) * and_stride, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = pathlib.Path(__file__).resolve().parent
    for art in sorted(here.glob("*.txt")):
        target = art.with_suffix(".ico")
        target.write_bytes(icon_bytes(read_art(art)))
        print(f"wrote {target.name}")


if __name__ == "__main__":
    main()
