"""The card album: an open picture book on a wooden table, the page arrows, the picture of
an album not begun yet, and the main menu's album button (a small book with a card peeking
out). No words and no numbers anywhere."""
from . import bus, ui
from .canvas import Canvas, shade
from .palette import CREAM

W, H = 1024, 614
WOOD = (196, 140, 96)
COVER = (120, 170, 230)
PAGE = CREAM


def book():
    c = Canvas(W, H, ss=2)
    c.rect(-5, -5, W + 5, H + 5, WOOD, outline=None)
    for y in range(30, H, 62):
        c.line([(-5, y), (W + 5, y + 8)], shade(WOOD, -0.08), 3)
    # the cover under the pages, then the two pages bowing to the spine
    c.rect(52, 36, W - 52, H - 30, (0, 0, 0, 60), r=34, outline=None)
    c.rect(60, 24, W - 60, H - 40, COVER, r=30, outline=shade(COVER, -0.3), width=5)
    for x0, x1 in ((84, 508), (516, W - 84)):
        c.rect(x0, 40, x1, H - 58, PAGE, r=18, outline=shade(PAGE, -0.12), width=3)
    shadow = c.layer()
    shadow.rect(488, 40, 536, H - 58, (120, 90, 60, 70), outline=None)
    c.merge(shadow, blur=12)
    c.line([(512, 40), (512, H - 58)], shade(PAGE, -0.25), 3)
    # a ribbon marker and little stars in the page corners: a book to keep
    c.poly([(760, 24), (790, 24), (790, 0), (760, 0)], (240, 110, 120), outline=None)
    c.poly([(760, H - 40), (790, H - 40), (775, H - 12)], (240, 110, 120), outline=None)
    for x, y in ((110, 66), (482, 66), (542, 528), (914, 528)):
        c.star(x, y, 11, 5, (255, 214, 120), outline=None)
    return c.result()


def arrow(direction, d=84):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2 + 2, d / 2 - 3, shade(ui.ORANGE, -0.3), width=3)
    c.circle(d / 2, d / 2 - 2, d / 2 - 5, ui.ORANGE, width=3)
    cx, cy, s = d / 2, d / 2 - 2, d * 0.2
    pts = [(cx - s * 0.6, cy - s), (cx + s * 0.9, cy), (cx - s * 0.6, cy + s)]
    if direction < 0:
        pts = [(2 * cx - x, y) for x, y in pts]
    c.poly(pts, (255, 255, 255), outline=None)
    return c.result()


def empty():
    """A little bus drawn on the first page, waiting for the first ride."""
    c = Canvas(300, 300)
    c.circle(150, 150, 130, (255, 236, 205), outline=None)
    c.paste(bus.picture(2, "happy", "smile"), 40, 40, 0.55)
    for x, y in ((60, 60), (240, 70), (250, 230)):
        c.star(x, y, 14, 6, (255, 214, 120), outline=None)
    return c.result()


def button(d=104):
    """The main menu's album button: a picture book with a card peeking out."""
    c = Canvas(d, d)
    c.circle(d / 2, d / 2 + 2, d / 2 - 3, shade(ui.PINK, -0.3), width=3)
    c.circle(d / 2, d / 2 - 2, d / 2 - 5, ui.PINK, width=3)
    # the card behind the cover
    c.rect(d * 0.42, d * 0.18, d * 0.74, d * 0.58, (255, 255, 255), r=6, outline=(150, 110, 80), width=3)
    c.star(d * 0.58, d * 0.36, d * 0.09, d * 0.04, (255, 200, 80), outline=None)
    c.rect(d * 0.24, d * 0.34, d * 0.72, d * 0.8, COVER, r=8, outline=shade(COVER, -0.35), width=3)
    c.rect(d * 0.24, d * 0.34, d * 0.32, d * 0.8, shade(COVER, -0.25), r=4, outline=None)
    c.circle(d * 0.52, d * 0.57, d * 0.08, (255, 214, 120), outline=None)
    return c.result()
