#!/usr/bin/env python3
"""Draws the debugger window's toolbar pictures: one 18 x 18 picture per
button, side by side in the order of the toolbar's buttons, written as an
8-bit bitmap file. The light grey of the ground is the button face.

    python3 draw_toolbar.py debugger_toolbar.bmp
"""
import struct
import sys

SIZE = 18
PALETTE = [
    (0, 0, 0),        # 0 black
    (255, 255, 255),  # 1 white
    (192, 192, 192),  # 2 ground (button face)
    (128, 128, 128),  # 3 shadow grey
    (224, 0, 0),      # 4 red
    (0, 160, 0),      # 5 green
    (0, 0, 224),      # 6 blue
    (240, 208, 0),    # 7 yellow
    (0, 0, 128),      # 8 navy
    (128, 0, 0),      # 9 dark red
]
GROUND, BLACK, WHITE, GREY, RED, GREEN, BLUE, YELLOW, NAVY, DARK_RED = 2, 0, 1, 3, 4, 5, 6, 7, 8, 9


class Picture:
    def __init__(self):
        self.px = [[GROUND] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def disc(self, cx, cy, r, c, edge=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= (r + 0.5) ** 2:
                    self.dot(x, y, c)
                    if edge is not None and d > (r - 0.5) ** 2:
                        self.dot(x, y, edge)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, rows, x0, y0, c):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == '#':
                    self.dot(x0 + dx, y0 + dy, c)

    def arrow_down(self, x, y, c):
        for i in range(4):
            self.fill(x - 3 + i, y + i, x + 3 - i, y + i, c)

    def arrow_up(self, x, y, c):
        for i in range(4):
            self.fill(x - 3 + i, y - i, x + 3 - i, y - i, c)


def page_lines(p):
    """Lines of code on a page."""
    p.fill(9, 2, 16, 15, WHITE)
    p.frame(9, 2, 16, 15, GREY)
    for y in (4, 7, 10, 13):
        p.fill(11, y, 14, y, BLACK)


def watches(number=None):
    p = Picture()
    # a pair of glasses
    p.disc(5, 8, 4, WHITE, NAVY)
    p.disc(12, 8, 4, WHITE, NAVY)
    p.fill(8, 6, 9, 6, NAVY)
    p.disc(5, 9, 1, BLUE)
    p.disc(12, 9, 1, BLUE)
    if number == 2:
        p.text(["###", "  #", "###", "#  ", "###"], 14, 12, BLACK)
    return p


def call_stack():
    p = Picture()
    for i, y in enumerate((3, 7, 11)):
        p.fill(3, y, 14, y + 2, YELLOW if i == 0 else WHITE)
        p.frame(3, y, 14, y + 2, NAVY)
    p.fill(3, 15, 14, 15, GREY)
    return p


def output():
    p = Picture()
    p.fill(2, 2, 15, 15, WHITE)
    p.frame(2, 2, 15, 15, GREY)
    for y, w in ((4, 9), (7, 11), (10, 7), (13, 10)):
        p.fill(4, y, 3 + w, y, BLACK)
    return p


def breakpoints():
    p = Picture()
    for y in (4, 9, 14):
        p.disc(4, y, 2, RED, DARK_RED)
        p.fill(8, y, 15, y, BLACK)
    return p


def dock(left):
    p = Picture()
    p.fill(1, 2, 16, 15, WHITE)
    p.frame(1, 2, 16, 15, BLACK)
    p.fill(2, 3, 15, 4, NAVY)
    if left:
        p.fill(2, 5, 6, 14, BLUE)
    else:
        p.fill(2, 11, 15, 14, BLUE)
    return p


def set_breakpoint():
    p = Picture()
    p.disc(8, 9, 6, RED, DARK_RED)
    p.dot(6, 6, WHITE)
    p.dot(7, 6, WHITE)
    return p


def go():
    p = Picture()
    for y in range(2, 17):
        p.fill(4, y, 4 + (7 - abs(y - 9)) * 9 // 7, y, GREEN)
    p.line(4, 2, 13, 9, BLACK)
    p.line(4, 16, 13, 9, BLACK)
    p.line(4, 2, 4, 16, BLACK)
    return p


def step_over():
    p = Picture()
    page_lines(p)
    # an arc over a line, coming down on the next
    p.line(2, 10, 2, 6, BLUE)
    p.line(2, 6, 4, 4, BLUE)
    p.line(4, 4, 6, 6, BLUE)
    p.line(6, 6, 6, 10, BLUE)
    p.arrow_down(6, 11, BLUE)
    return p


def step_into():
    p = Picture()
    page_lines(p)
    p.fill(4, 2, 5, 10, BLUE)
    p.arrow_down(4, 11, BLUE)
    p.fill(6, 14, 8, 15, BLUE)
    return p


def step_out():
    p = Picture()
    page_lines(p)
    p.fill(4, 6, 5, 15, BLUE)
    p.arrow_up(4, 5, BLUE)
    return p


def break_debugging():
    p = Picture()
    p.fill(4, 4, 13, 13, RED)
    p.frame(4, 4, 13, 13, DARK_RED)
    return p


def keep_visible():
    p = Picture()
    # a drawing pin
    p.disc(9, 5, 3, RED, DARK_RED)
    p.fill(6, 8, 12, 9, DARK_RED)
    p.line(9, 10, 9, 16, BLACK)
    return p


def location():
    # under the location box: never seen
    return Picture()


def disassembly():
    p = Picture()
    p.fill(1, 2, 16, 15, WHITE)
    p.frame(1, 2, 16, 15, GREY)
    zero = ["###", "# #", "# #", "# #", "###"]
    one = [" # ", "## ", " # ", " # ", "###"]
    p.text(zero, 3, 4, NAVY)
    p.text(one, 7, 4, NAVY)
    p.text(one, 11, 4, NAVY)
    p.text(one, 3, 10, NAVY)
    p.text(zero, 7, 10, NAVY)
    p.text(one, 11, 10, NAVY)
    return p


# In the order of the toolbar's buttons (separators have no picture).
PICTURES = [
    watches(),          # Watches
    watches(2),         # Watch 2
    call_stack(),       # Call stack
    output(),           # Output
    breakpoints(),      # Breakpoints
    dock(True),         # Dock bars left
    dock(False),        # Dock bars bottom
    set_breakpoint(),   # Set breakpoint
    go(),               # Go
    step_over(),        # Step over
    step_into(),        # Step into
    step_out(),         # Step out
    break_debugging(),  # Break debugging
    keep_visible(),     # Keep visible
    location(),         # the location box's place
    disassembly(),      # Show / hide disassembly
]


def write(path):
    width, height = SIZE * len(PICTURES), SIZE
    stride = (width + 3) & ~3
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE + [(0, 0, 0)] * (256 - len(PALETTE)))
    rows = []
    for y in reversed(range(height)):  # bottom-up
        row = bytes(p.px[y][x] for p in PICTURES for x in range(SIZE))
        rows.append(row + b'\0' * (stride - width))
    bits = b''.join(rows)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(bits), 0, 0, 256, 0)
    with open(path, 'wb') as f:
        f.write(header + info + palette + bits)


if __name__ == '__main__':
    write(sys.argv[1] if len(sys.argv) > 1 else 'debugger_toolbar.bmp')
