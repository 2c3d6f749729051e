#!/usr/bin/env python3
"""Draws the program's icons and tool bar strip and writes them as PNG bytes
into res/ImageData.cpp. Run it again after changing a picture:

    python3 res/tools/make_images.py > res/ImageData.cpp

With --hicolor FOLDER it writes the program icon for the desktop's icon theme instead, as
FOLDER/<n>x<n>/apps/quillsnap.png at the usual sizes (the build does this for installing).
"""
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x][3]:
                    self.set(ox + x, oy + y, other.px[y][x])

    def png(self):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (200, 200, 200)
BLUE = (40, 80, 200)
SKY = (150, 190, 255)
YELLOW = (240, 200, 40)
RED = (200, 40, 40)
GREEN = (40, 150, 60)
BROWN = (150, 100, 40)


def envelope(c, x0, y0, x1, y1, paper=WHITE):
    c.rect(x0, y0, x1, y1, paper)
    c.frame(x0, y0, x1, y1, BLACK)
    mx = (x0 + x1) // 2
    my = (y0 + y1) // 2 + 1
    c.line(x0, y0, mx, my, BLACK)
    c.line(x1, y0, mx, my, BLACK)


def photo(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, SKY)
    c.frame(x0, y0, x1, y1, BLACK)
    c.disc(x1 - (x1 - x0) // 4, y0 + (y1 - y0) // 3, max(1, (x1 - x0) // 8), YELLOW)
    for x in range(x0 + 1, x1):
        top = y1 - 1 - max(0, (x1 - x0) // 3 - abs(x - (x0 + x1) // 2 + 2) // 1)
        for y in range(max(top, y0 + 1), y1):
            c.set(x, y, GREEN)


def program_icon():
    c = Canvas(32, 32)
    photo(c, 2, 2, 23, 19)
    envelope(c, 10, 14, 30, 29, (255, 250, 220))
    c.rect(22, 16, 27, 20, RED)
    return c


def about_icon():
    c = Canvas(32, 32)
    c.disc(15, 15, 13, BLUE)
    c.disc(15, 15, 10, WHITE)
    c.line(15, 15, 15, 7, BLACK)
    c.line(15, 15, 21, 15, BLACK)
    c.rect(14, 14, 16, 16, RED)
    return c


def toolbar_strip():
    w, h = 16, 20
    images = []
    # New mail: a sheet with a folded corner.
    c = Canvas(w, h)
    c.rect(3, 2, 12, 17, WHITE)
    c.frame(3, 2, 12, 17, BLACK)
    c.line(9, 2, 12, 5, BLACK)
    c.rect(10, 2, 12, 4, (0, 0, 0, 0))
    c.line(9, 2, 9, 5, BLACK)
    c.line(9, 5, 12, 5, BLACK)
    for y in (8, 11, 14):
        c.line(5, y, 10, y, GREY)
    images.append(c)
    # Send mail: an envelope with an arrow.
    c = Canvas(w, h)
    envelope(c, 1, 6, 12, 15)
    c.line(10, 3, 15, 3, RED)
    c.line(13, 1, 15, 3, RED)
    c.line(13, 5, 15, 3, RED)
    images.append(c)
    # Address book: a bound book with a person.
    c = Canvas(w, h)
    c.rect(3, 2, 13, 17, (80, 120, 200))
    c.frame(3, 2, 13, 17, BLACK)
    c.line(5, 2, 5, 17, BLACK)
    c.disc(9, 7, 2, WHITE)
    c.rect(7, 10, 11, 13, WHITE)
    images.append(c)
    # Start the mailer: an envelope on a window.
    c = Canvas(w, h)
    c.rect(1, 2, 14, 17, LIGHT)
    c.frame(1, 2, 14, 17, BLACK)
    c.rect(2, 3, 13, 4, BLUE)
    envelope(c, 3, 8, 12, 15, (255, 250, 220))
    images.append(c)
    # My Computer: a monitor on a stand.
    c = Canvas(w, h)
    c.rect(1, 3, 14, 13, LIGHT)
    c.frame(1, 3, 14, 13, BLACK)
    c.rect(3, 5, 12, 11, (0, 110, 140))
    c.rect(6, 14, 9, 15, GREY)
    c.rect(3, 16, 12, 17, GREY)
    c.frame(3, 16, 12, 17, BLACK)
    images.append(c)
    # Last folder: a yellow folder.
    c = Canvas(w, h)
    c.rect(1, 5, 6, 6, YELLOW)
    c.rect(1, 7, 14, 16, YELLOW)
    c.frame(1, 7, 14, 16, BROWN)
    c.line(1, 5, 6, 5, BROWN)
    c.line(1, 5, 1, 7, BROWN)
    c.line(6, 5, 7, 7, BROWN)
    images.append(c)
    # Settings: a gear.
    c = Canvas(w, h)
    for dx, dy in ((0, -6), (0, 6), (-6, 0), (6, 0), (-4, -4), (4, 4), (-4, 4), (4, -4)):
        c.rect(7 + dx, 9 + dy, 8 + dx, 10 + dy, GREY)
    c.disc(7, 9, 5, GREY)
    c.disc(7, 9, 2, WHITE)
    images.append(c)
    strip = Canvas(w * len(images), h)
    for i, image in enumerate(images):
        strip.blit(image, i * w, 0)
    return strip


def scaled(c, size):
    """The picture at size x size: pixels repeated when larger, averaged when smaller."""
    out = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            x0, x1 = x * c.w // size, max((x + 1) * c.w // size, x * c.w // size + 1)
            y0, y1 = y * c.h // size, max((y + 1) * c.h // size, y * c.h // size + 1)
            block = [c.px[j][i] for j in range(y0, y1) for i in range(x0, x1)]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                continue
            rgb = tuple(round(sum(p[k] * p[3] for p in block) / alpha) for k in range(3))
            out.set(x, y, rgb + (round(alpha / len(block)),))
    return out


HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)


def write_hicolor(folder):
    import os
    icon = program_icon()
    for size in HICOLOR_SIZES:
        target = os.path.join(folder, "%dx%d" % (size, size), "apps")
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, "quillsnap.png"), "wb") as f:
            f.write(scaled(icon, size).png())


def emit(name, data, out):
    out.write("static const BYTE %s[] = {\n" % name)
    for i in range(0, len(data), 16):
        out.write("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",\n")
    out.write("};\n")


def main():
    out = sys.stdout
    out.write("// Generated by res/tools/make_images.py: the program's icons and tool bar\n"
              "// strip as PNG bytes. Do not edit; change the script and run it again.\n"
              "#include \"res/ImageData.h\"\n\n")
    emit("kProgramIcon", program_icon().png(), out)
    emit("kAboutIcon", about_icon().png(), out)
    emit("kToolBarStrip", toolbar_strip().png(), out)
    out.write("\nconst IMAGERESOURCE ProgramIconImage = {kProgramIcon, sizeof kProgramIcon};\n"
              "const IMAGERESOURCE AboutIconImage = {kAboutIcon, sizeof kAboutIcon};\n"
              "const IMAGERESOURCE ToolBarStripImage = {kToolBarStrip, sizeof kToolBarStrip};\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--hicolor":
        write_hicolor(sys.argv[2])
    else:
        main()
