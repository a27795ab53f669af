#!/usr/bin/env python3
"""Draws the device agent's icons: the agent (tray) icon, the product icon of the About box and the
three frames of its animation (a bookmark ribbon that drops into a page). Run once; the files it
writes are committed beside it.

    python3 resources/ostrel/make_art.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

INK = (40, 60, 140)      # dark blue
RIBBON = (200, 40, 40)   # red
PAGE = (250, 250, 240)   # paper


def blank(n):
    return [[None] * n for _ in range(n)]


def rect(c, x0, y0, x1, y1, colour):
    n = len(c)
    for y in range(max(0, y0), min(n, y1)):
        for x in range(max(0, x0), min(n, x1)):
            c[y][x] = colour


def page(c):
    """A sheet of paper with a dark frame and three text lines."""
    n = len(c)
    m = n // 8
    rect(c, m, 0, n - m, n, INK)
    rect(c, m + 1, 1, n - m - 1, n - 1, PAGE)
    for i in range(3):
        y = n // 2 + i * (n // 8)
        rect(c, m + n // 8, y, n - m - n // 8, y + max(1, n // 16), INK)


def ribbon(c, top, length):
    """A bookmark ribbon hanging from row top, with a V notch at its lower end."""
    n = len(c)
    w = max(4, n // 4)
    x0 = n // 2 - w // 2
    mid = x0 + w // 2
    notch = max(2, w // 2)
    for y in range(top, top + length):
        for x in range(x0, x0 + w):
            depth = notch - abs(x - mid) * notch // max(1, w // 2)
            if y < top + length - depth and 0 <= y < n:
                c[y][x] = RIBBON


def icon_image(c):
    """One 32-bit BITMAPINFOHEADER image of an icon (XOR pixels bottom-up, then the AND mask)."""
    n = len(c)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b""
    for y in range(n - 1, -1, -1):
        for x in range(n):
            p = c[y][x]
            pixels += struct.pack("<BBBB", p[2], p[1], p[0], 255) if p else b"\0\0\0\0"
    row_bytes = ((n + 31) // 32) * 4
    mask = b""
    for y in range(n - 1, -1, -1):
        bits = bytearray(row_bytes)
        for x in range(n):
            if c[y][x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def write_icon(name, draw):
    images = []
    for n in (16, 32):
        c = blank(n)
        draw(c)
        images.append((n, icon_image(c)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def agent(c):
    page(c)
    ribbon(c, 0, len(c) * 3 // 4)


def product(c):
    page(c)
    ribbon(c, 0, len(c) // 2)


def frame(step):
    def draw(c):
        page(c)
        ribbon(c, 0, len(c) * (step + 1) // 4)
    return draw


write_icon("agent.ico", agent)
write_icon("product.ico", product)
write_icon("anim0.ico", frame(0))
write_icon("anim1.ico", frame(1))
write_icon("anim2.ico", frame(2))
