#!/usr/bin/env python3
"""Draws the installers' pictures: the setup splash bitmap, the setup icon and the device setup
library's icon. Run once; the files it writes are committed beside it.

    python3 resources/setup/make_art.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEVSETUP = os.path.join(os.path.dirname(HERE), "devsetup")


# --- shapes on a boolean canvas (True = ink) --------------------------------------------------

def canvas(w, h):
    return [[False] * w for _ in range(h)]


def fill_rect(c, x0, y0, x1, y1, ink=True):
    for y in range(max(0, y0), min(len(c), y1)):
        row = c[y]
        for x in range(max(0, x0), min(len(row), x1)):
            row[x] = ink


def frame_round_rect(c, x0, y0, x1, y1, r, t):
    """An outline of thickness t of a rectangle with corners of radius r."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            if inside_round(x, y, x0, y0, x1, y1, r) and not inside_round(
                    x, y, x0 + t, y0 + t, x1 - t, y1 - t, max(1, r - t)):
                c[y][x] = True


def inside_round(x, y, x0, y0, x1, y1, r):
    if x < x0 or x >= x1 or y < y0 or y >= y1:
        return False
    cx = min(max(x, x0 + r), x1 - 1 - r)
    cy = min(max(y, y0 + r), y1 - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ribbon(c, x0, y0, w, h, notch):
    """A bookmark ribbon: a band with a V notch cut into its lower end."""
    mid = x0 + w // 2
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            depth = notch - abs(x - mid) * notch // (w // 2)
            if y < y0 + h - depth:
                c[y][x] = True


# --- the splash bitmap: 856 x 640, 1 bit per pixel, ink is black -------------------------------

def splash():
    w, h = 856, 640
    c = canvas(w, h)
    # the handheld: a lid with its screen, a hinge and a keyboard half
    frame_round_rect(c, 178, 70, 678, 360, 28, 10)
    frame_round_rect(c, 218, 106, 638, 326, 6, 4)
    fill_rect(c, 238, 126, 618, 150)            # the screen's title bar
    for i in range(5):                          # lines of a list on the screen
        fill_rect(c, 248, 172 + i * 28, 248 + 260 - i * 30, 180 + i * 28)
    fill_rect(c, 198, 364, 658, 376)            # the hinge
    frame_round_rect(c, 158, 380, 698, 560, 24, 10)
    for row in range(4):                        # the keyboard
        for col in range(12):
            x = 196 + col * 39 + (row % 2) * 10
            y = 404 + row * 34
            frame_round_rect(c, x, y, x + 32, y + 26, 4, 3)
    ribbon(c, 540, 40, 56, 210, 30)             # the bookmark hanging over the lid
    return c


def write_bmp1(path, c):
    h, w = len(c), len(c[0])
    stride = ((w + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):              # bottom-up
        bits = bytearray(stride)
        for x in range(w):
            if not c[y][x]:                     # index 1 = white background
                bits[x >> 3] |= 0x80 >> (x & 7)
        rows.append(bytes(bits))
    pixels = b"".join(rows)
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + palette + pixels)


# --- icons: 32 x 32, 16 colours ----------------------------------------------------------------

PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon_pixels(variant):
    """Colour indices (None = transparent) of a handheld with a bookmark ribbon."""
    px = [[None] * 32 for _ in range(32)]

    def put(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = colour

    put(3, 6, 29, 22, 0)          # lid outline
    put(4, 7, 28, 21, 8)
    put(6, 9, 26, 19, 15)         # screen
    put(6, 9, 26, 11, 4)          # title bar
    for i in range(3):
        put(8, 13 + i * 2, 20 - i * 3, 14 + i * 2, 0)
    put(2, 23, 30, 29, 0)         # keyboard half
    put(3, 24, 29, 28, 7)
    for k in range(6):
        put(5 + k * 4, 25, 7 + k * 4, 27, 8)
    rib = 9 if variant == "setup" else 12
    for y in range(2, 17):        # the ribbon with its notch
        for x in range(20, 25):
            if y < 16 - (2 - abs(x - 22)):
                px[y][x] = rib
    return px


def write_ico(path, px):
    w = h = 32
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(0, w, 2):
            a = px[y][x] or 0
            b = px[y][x + 1] or 0
            xor.append((a << 4) | b)
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(4)
        for x in range(w):
            if px[y][x] is None:
                row[x >> 3] |= 0x80 >> (x & 7)
        andm += row
    palette = b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in PALETTE16)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(andm), 0, 0, 16, 0)
    image = info + palette + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


if __name__ == "__main__":
    write_bmp1(os.path.join(HERE, "splash.bmp"), splash())
    write_ico(os.path.join(HERE, "setup.ico"), icon_pixels("setup"))
    os.makedirs(DEVSETUP, exist_ok=True)
    write_ico(os.path.join(DEVSETUP, "devsetup.ico"), icon_pixels("devsetup"))
