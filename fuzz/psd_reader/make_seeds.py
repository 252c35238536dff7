#!/usr/bin/env python3
"""Writes the fuzzer's seed documents: small synthetic PSD/PSB files covering
every compression and colour mode. Run from this folder; seeds go to seeds/.
The layered seeds (seeds/layers_*.psd) come from the compositor tests'
document writer instead: see tests/engine_composite/fuzz_seeds_test.cpp."""
import os
import struct
import zlib


def packbits(row):
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += struct.pack('>bB', 1 - run, row[i])
            i += run
            continue
        lit = 1
        while i + lit < len(row) and lit < 128 and not (i + lit + 1 < len(row) and row[i + lit] == row[i + lit + 1]):
            lit += 1
        out.append(lit - 1)
        out += row[i:i + lit]
        i += lit
    return bytes(out)


def predict(row, width, depth):
    if depth == 8:
        return bytes([row[0]] + [(row[x] - row[x - 1]) & 255 for x in range(1, width)])
    if depth == 16:
        v = struct.unpack('>%dH' % width, row)
        return struct.pack('>%dH' % width, v[0], *[(v[x] - v[x - 1]) & 0xffff for x in range(1, width)])
    planes = bytes(row[x * 4 + b] for b in range(4) for x in range(width))
    return bytes([planes[0]] + [(planes[i] - planes[i - 1]) & 255 for i in range(1, len(planes))])


def document(mode, depth, channels, width, height, compression, version=1, color_data=b'',
             resources=(), layer_count=None, seed=1):
    row_bytes = (width * depth + 7) // 8
    planes = []
    s = seed
    for c in range(channels):
        plane = bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(row_bytes):
                s = (s * 1103515245 + 12345) & 0xffffffff
                row.append((c * 40 + y) & 255 if x < row_bytes // 3 else (s >> 16) & 255)
            if depth == 32:
                for i in range(0, len(row), 4):
                    row[i] = 0x3e + (row[i] & 1)
            plane += row
        planes.append(bytes(plane))

    out = b'8BPS' + struct.pack('>H6xHIIHH', version, channels, height, width, depth, mode)
    out += struct.pack('>I', len(color_data)) + color_data
    res = b''
    for rid, data in resources:
        res += b'8BIM' + struct.pack('>HHI', rid, 0, len(data)) + data + (b'\0' if len(data) % 2 else b'')
    out += struct.pack('>I', len(res)) + res
    layers = b''
    if layer_count is not None:
        info = struct.pack('>hH', layer_count, 0)
        layers = (struct.pack('>Q', len(info)) if version == 2 else struct.pack('>I', len(info))) + info
        layers += struct.pack('>I', 0)
    out += (struct.pack('>Q', len(layers)) if version == 2 else struct.pack('>I', len(layers))) + layers
    out += struct.pack('>H', compression)
    if compression == 0:
        out += b''.join(planes)
    elif compression == 1:
        rows = [packbits(p[y * row_bytes:(y + 1) * row_bytes]) for p in planes for y in range(height)]
        fmt = '>I' if version == 2 else '>H'
        out += b''.join(struct.pack(fmt, len(r)) for r in rows) + b''.join(rows)
    else:
        data = b''
        for p in planes:
            for y in range(height):
                row = p[y * row_bytes:(y + 1) * row_bytes]
                data += predict(row, width, depth) if compression == 3 else row
        out += zlib.compress(data)
    return out


version_info = (1057, struct.pack('>IBIII', 1, 1, 0, 0, 1))
resolution = (1005, struct.pack('>IHHIHH', 72 << 16, 1, 1, 72 << 16, 1, 1))
palette = bytes(range(256)) + bytes(255 - i for i in range(256)) + bytes(256)

seeds = {
    'rgb8_raw.psd': document(3, 8, 3, 7, 5, 0, resources=[version_info, resolution]),
    'rgba8_rle.psd': document(3, 8, 4, 9, 4, 1, layer_count=-1),
    'rgb16_zip.psd': document(3, 16, 3, 5, 3, 2),
    'rgb32_zip_prediction.psd': document(3, 32, 4, 4, 3, 3, layer_count=-1),
    'gray16_zip_prediction.psd': document(1, 16, 1, 6, 4, 3),
    'gray8_rle.psb': document(1, 8, 2, 11, 3, 1, version=2, layer_count=-1),
    'bitmap_rle.psd': document(0, 1, 1, 13, 4, 1),
    'indexed_raw.psd': document(2, 8, 1, 5, 2, 0, color_data=palette, resources=[(1047, b'\0\1')]),
    'cmyk8_rle.psd': document(4, 8, 5, 6, 3, 1, layer_count=-1),
    'lab16_raw.psd': document(9, 16, 3, 3, 3, 0),
    'multichannel8_zip.psd': document(7, 8, 2, 4, 4, 2),
    'duotone8_rle.psd': document(8, 8, 1, 8, 2, 1, color_data=b'\0' * 16),
    'not_real_merged.psd': document(3, 8, 3, 4, 2, 1, resources=[(1057, struct.pack('>IBIII', 1, 0, 0, 0, 1))]),
}

os.makedirs('seeds', exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join('seeds', name), 'wb') as f:
        f.write(data)
