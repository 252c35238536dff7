#!/usr/bin/env python3
"""Reads the table an adjustment layer made: input level -> output level.

    adjustment-table.py DOC --hide I[,J...] --columns X0:X1 [--rows Y0:Y1]

Hides the layers I, J... (record order, bottom first, as composite-check
--dump numbers them) in a copy of DOC, composites the copy (the levels
beneath the adjustment, which the compositor renders exactly when the
layers below it are plain), and pairs each pixel's level there with the
level of DOC's stored merged image in the same place, over the given
columns and rows (end exclusive) of every colour channel. Prints one line
per input level: the level, the output level seen most often, how many
pixels agree, and any other outputs seen ("!" marks them: the band is not
one curve of the level there). composite-check comes from $BUILD_DIR/bin
(default build). Levels are 8-bit as composite-check --pictures writes
them (CMYK: C, M and Y as stored, 0 = full ink).
"""
import argparse
import collections
import os
import struct
import subprocess
import sys
import tempfile


def visibility_flag_offsets(data):
    """Offsets of every layer record's flags byte (bit 1: hidden)."""
    if data[:4] != b"8BPS":
        raise ValueError("not a PSD/PSB document (no 8BPS signature)")
    version = struct.unpack(">H", data[4:6])[0]
    if version not in (1, 2):
        raise ValueError(f"unknown document version {version}")
    wide = 8 if version == 2 else 4
    pos = 26
    for _ in range(2):  # colour mode data, image resources
        pos += 4 + struct.unpack(">I", data[pos : pos + 4])[0]
    pos += 2 * wide  # layer and mask section length, layer info length
    count = abs(struct.unpack(">h", data[pos : pos + 2])[0])
    pos += 2
    offsets = []
    for _ in range(count):
        pos += 16  # rectangle
        channels = struct.unpack(">H", data[pos : pos + 2])[0]
        pos += 2 + channels * (2 + wide) + 8  # channel list, signature, blend key
        offsets.append(pos + 2)  # after opacity and clipping
        pos += 4
        pos += 4 + struct.unpack(">I", data[pos : pos + 4])[0]  # extra data
        if pos > len(data):
            raise ValueError("layer records run past the end of the file")
    return offsets


def read_ppm(path):
    with open(path, "rb") as f:
        magic, size, _, pixels = f.read().split(b"\n", 3)
    if magic != b"P6":
        raise ValueError(f"{path}: not a binary PPM")
    width, height = map(int, size.split())
    return width, height, pixels


def pictures(composite_check, document, prefix):
    subprocess.run([composite_check, "--pictures", document, prefix], check=True)
    return read_ppm(prefix + "-composite.ppm"), read_ppm(prefix + "-merged.ppm")


def span(text):
    lo, _, hi = text.partition(":")
    if not lo.isdigit() or not hi.isdigit() or int(lo) >= int(hi):
        raise argparse.ArgumentTypeError(f"'{text}' is not START:END with START < END")
    return int(lo), int(hi)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("document")
    parser.add_argument("--hide", required=True, help="layer indices, comma-separated")
    parser.add_argument("--columns", required=True, type=span)
    parser.add_argument("--rows", type=span)
    parser.add_argument("--channels", type=int, default=3, help="colour channels to read (1 for gray)")
    args = parser.parse_args()
    try:
        hidden = [int(i) for i in args.hide.split(",")]
    except ValueError:
        sys.exit(f"--hide: '{args.hide}' is not a list of layer indices")
    composite_check = os.path.join(os.environ.get("BUILD_DIR", "build"), "bin", "composite-check")
    if not os.access(composite_check, os.X_OK):
        sys.exit(f"{composite_check} not found: build the composite-check target or set BUILD_DIR")

    try:
        with open(args.document, "rb") as f:
            data = bytearray(f.read())
    except OSError as e:
        sys.exit(f"cannot read {args.document}: {e.strerror}")
    try:
        offsets = visibility_flag_offsets(data)
    except (ValueError, struct.error) as e:
        sys.exit(f"{args.document}: {e}")
    for i in hidden:
        if not 0 <= i < len(offsets):
            sys.exit(f"--hide: layer {i} does not exist (the document has {len(offsets)} layer records)")
        data[offsets[i]] |= 2

    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "hidden" + os.path.splitext(args.document)[1])
        with open(copy, "wb") as f:
            f.write(data)
        (width, height, beneath), _ = pictures(composite_check, copy, os.path.join(work, "beneath"))
        _, (_, _, merged) = pictures(composite_check, args.document, os.path.join(work, "document"))

    x0, x1 = args.columns
    y0, y1 = args.rows or (0, height)
    if x1 > width or y1 > height:
        sys.exit(f"the bands must lie within {width}x{height}")
    seen = collections.defaultdict(collections.Counter)
    for y in range(y0, y1):
        for x in range(x0, x1):
            for c in range(args.channels):
                i = (y * width + x) * 3 + c
                seen[beneath[i]][merged[i]] += 1
    for level in sorted(seen):
        (out, count), *others = seen[level].most_common()
        extra = " ".join(f"!{o}x{n}" for o, n in others)
        print(f"{level}\t{out}\t{count}\t{extra}".rstrip())


if __name__ == "__main__":
    main()
