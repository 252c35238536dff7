#!/usr/bin/env python3
"""Draws Tessavane's pointer images and icon from the pictures below and
writes them as Windows cursor/icon files (32-bit BMP inside) and a PNG.

Run from this folder: python3 generate_pointers.py
Outputs: HAND-M.CUR (hand pointer, hot spot at the finger tip), drag.ico (the
list's drag pointer) and icon.png (the application icon, 64 x 64).
"""
import struct
import zlib

# '#' outline (black), '.' fill (white), ' ' transparent.
HAND = """
      ##
     #..#
     #..#
     #..#
     #..#
     #..###
     #..#..###
     #..#..#..##
     #..#..#..#.#
  ## #..#..#..#..#
 #..##........#..#
 #...#...........#
  #..............#
   #.............#
   #.............#
    #............#
    #...........#
     #..........#
     #..........#
      #........#
      #........#
      ##########
"""

DRAG = """
       #
      #.#
     #...#
    #.....#
   ####.####
      #.#
      #.#
 ##   #.#   ##
#.#####.#####.#
#.............#
#.#####.#####.#
 ##   #.#   ##
      #.#
      #.#
   ####.####
    #.....#
     #...#
      #.#
       #
"""


def grid(picture, size=32):
    rows = picture.strip("\n").split("\n")
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y, row in enumerate(rows[:size]):
        for x, ch in enumerate(row[:size]):
            if ch == "#":
                pixels[y][x] = (0, 0, 0, 255)
            elif ch == ".":
                pixels[y][x] = (255, 255, 255, 255)
    return pixels


def bmp_payload(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(
        bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row_bytes = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    return header + xor + bytes(and_mask)


def write_icon_file(path, pixels, kind, hot=(0, 0)):
    payload = bmp_payload(pixels)
    size = len(pixels)
    planes_or_x, bits_or_y = (hot if kind == 2 else (1, 32))
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, planes_or_x, bits_or_y,
                        len(payload), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, kind, 1) + entry + payload)


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def icon_pixels(size=64):
    """A document sheet with a folded corner turning into a PNG arrow."""
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(6, 58):
        for x in range(12, 52):
            fold = (x - 38) > (y - 6)  # folded top-right corner
            if fold and x >= 38:
                continue
            edge = x in (12, 51) or y in (6, 57) or (x - 38) == (y - 6)
            if edge:
                pixels[y][x] = (20, 40, 90, 255)
            else:
                t = (y - 6) / 52
                pixels[y][x] = (int(40 + 60 * t), int(110 + 80 * t), 230, 255)
    # a white "play" arrow: documents in, pictures out
    for y in range(22, 44):
        half = 11 - abs(y - 33)
        for x in range(24, 24 + half * 2):
            pixels[y][x] = (255, 255, 255, 255)
    return pixels


if __name__ == "__main__":
    write_icon_file("HAND-M.CUR", grid(HAND), kind=2, hot=(6, 0))
    write_icon_file("drag.ico", grid(DRAG), kind=1)
    write_png("icon.png", icon_pixels())
