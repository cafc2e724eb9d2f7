#!/usr/bin/env python3
"""Writes the end-to-end test's bitmaps (24-bit BMP): a background panel and a knob film strip
whose frames are each one solid colour, so a screen capture tells exactly which frame shows.
The output is committed; run this again only to change the pictures."""

import struct
import sys

FRAME_SIZE = 40
FRAME_COUNT = 11
PANEL_WIDTH = 160
PANEL_HEIGHT = 100


def frame_colour(i):
    return (20 * i + 30, 200 - 15 * i, (37 * i + 10) % 256)


def write_bmp(path, width, height, pixel):
    row_bytes = (width * 3 + 3) & ~3
    image = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        image += row
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + image)


def main(out_dir):
    write_bmp(f'{out_dir}/e2e_panel.bmp', PANEL_WIDTH, PANEL_HEIGHT,
              lambda x, y: (60 + x // 4, 70 + y // 4, 90))
    write_bmp(f'{out_dir}/e2e_strip.bmp', FRAME_SIZE, FRAME_SIZE * FRAME_COUNT,
              lambda x, y: frame_colour(y // FRAME_SIZE))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
