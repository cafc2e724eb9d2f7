#!/usr/bin/env python3
"""Writes the small BMP files of the toolkit's bitmap and resource tests. Every picture follows
a formula the tests know (expected_pixel in UiBitmapTest.cpp), so a decoding slip shows as a
wrong pixel. The output is committed; run this again only to change the pictures."""

import struct


def palette_colour(i):
    return ((37 * i + 11) % 256, (91 * i + 5) % 256, (13 * i + 200) % 256)


def pixel_index(x, y, colours):
    return (x * 3 + y * 5) % colours


def direct_colour(x, y):
    return ((x * 40 + 3) % 256, (y * 60 + 7) % 256, (x * y * 17 + 101) % 256)


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def write(path, width, height, bits, top_down=False, colours_used=0, core=False):
    colours = (1 << bits) if bits <= 8 else 0
    if colours_used:
        colours = colours_used
    rows = []
    for y in range(height):
        if bits == 24:
            data = b''.join(bytes((b, g, r)) for r, g, b in (direct_colour(x, y) for x in range(width)))
        elif bits == 8:
            data = bytes(pixel_index(x, y, colours) for x in range(width))
        else:
            idx = [pixel_index(x, y, colours) for x in range(width)]
            if len(idx) % 2:
                idx.append(0)
            data = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2))
        rows.append(data + bytes(row_bytes(width, bits) - len(data)))
    if not top_down:
        rows.reverse()
    image = b''.join(rows)
    entry = 3 if core else 4
    palette = b''.join(
        bytes((b, g, r)) + (b'' if core else b'\0')
        for r, g, b in (palette_colour(i) for i in range(colours)))
    header_size = 12 if core else 40
    offset = 14 + header_size + len(palette)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(image), 0, 0, offset)
    if core:
        info = struct.pack('<IHHHH', 12, width, height, 1, bits)
    else:
        info = struct.pack('<IiiHHIIiiII', 40, width, -height if top_down else height, 1, bits, 0,
                           len(image), 2835, 2835, colours_used, 0)
    with open(path, 'wb') as f:
        f.write(file_header + info + palette + image)


write('indexed4.bmp', 5, 3, 4)
write('indexed8.bmp', 7, 4, 8)
write('indexed8_topdown_12colours.bmp', 6, 3, 8, top_down=True, colours_used=12)
write('core8.bmp', 3, 2, 8, core=True)
write('direct24.bmp', 3, 2, 24)
