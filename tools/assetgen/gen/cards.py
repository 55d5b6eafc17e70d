"""Item cards (440 x 440): the passenger's item on a framed card.

Road cards ("1-n") have a sky-blue frame and a bus-stop sign, cabin cards ("2-n") an orange frame
and a seat; "_p" is the guest buses' look (paw prints, pink), "_snow" the snowy one.
"""
import math

import numpy as np
from PIL import Image

from .canvas import Canvas, shade

SIZE = 440


def beach_ball(d, tilt=1.0):
    """A beach ball d pixels across: six coloured gores meeting at a white cap near the top,
    on a sphere tipped toward the viewer, with a soft shine."""
    ys, xs = np.mgrid[0:d, 0:d].astype(np.float64)
    x = (xs + 0.5) / d * 2 - 1
    y = (ys + 0.5) / d * 2 - 1
    rr = x * x + y * y
    inside = rr <= 1.0
    z = np.sqrt(np.clip(1 - rr, 0, 1))
    # back into the ball's own frame: its axis leans toward the viewer by tilt radians
    by = -y * math.cos(tilt) + z * math.sin(tilt)
    bz = y * math.sin(tilt) + z * math.cos(tilt)
    lon = (np.arctan2(x, bz) + math.pi) / (2 * math.pi) * 6
    gores = np.array([(240, 80, 80), (255, 255, 255), (255, 206, 60), (255, 255, 255), (80, 150, 240),
                      (255, 255, 255)], dtype=np.float64)
    rgb = gores[np.floor(lon).astype(int) % 6]
    seam = np.abs(lon - np.round(lon)) * np.sqrt(np.clip(1 - by * by, 0, 1)) < 0.035
    rgb[seam] = (200, 200, 214)
    rgb[by > 0.9] = (255, 255, 255)
    rgb[(by > 0.88) & (by <= 0.9)] = (200, 200, 214)
    light = 0.78 + 0.22 * np.clip(z * 0.8 - x * 0.3 - y * 0.3, 0, 1)
    rgb = rgb * light[..., None]
    shine = np.exp(-(((x + 0.35) ** 2) + ((y + 0.4) ** 2)) / 0.03)
    rgb = rgb + (255 - rgb) * (0.8 * shine)[..., None]
    edge = np.clip((1.0 - np.sqrt(rr)) * d / 2, 0, 1)
    a = np.where(inside, edge * 255, 0)
    out = np.dstack([np.clip(rgb, 0, 255), a]).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def marker(c, stage, frame):
    """The corner badge that tells a road card (a bus-stop sign) from a cabin card (a seat),
    kept clear of the item and the corner decorations."""
    x, y = 290, 362
    if stage == "road":
        c.rect(x - 5, y, x + 5, 408, (140, 150, 170), r=4, width=2)
        c.circle(x, y, 20, (60, 150, 240), width=3)
        c.rect(x - 11, y - 8, x + 11, y + 7, (240, 86, 74), r=4, outline=None)
    else:
        c.rect(x - 22, y - 30, x + 18, y + 14, shade(frame, -0.05), r=10, width=3)
        c.rect(x - 26, y + 6, x + 26, y + 26, shade(frame, -0.2), r=9, width=3)
        c.rect(x - 20, y + 26, x - 12, y + 44, (150, 150, 165), r=3, width=2)
        c.rect(x + 12, y + 26, x + 20, y + 44, (150, 150, 165), r=3, width=2)


def item(c, n, cx, cy, s=1.0):
    if n == 1:
        c.circle(cx, cy + 10 * s, 90 * s, (240, 80, 80), width=5)
        c.line([(cx, cy - 76 * s), (cx + 8 * s, cy - 110 * s)], (120, 80, 50), 10 * s)
        c.ellipse(cx + 40 * s, cy - 96 * s, 34 * s, 16 * s, (110, 200, 90), width=4)
        c.ellipse(cx - 36 * s, cy - 20 * s, 18 * s, 28 * s, (255, 255, 255, 120), outline=None)
    elif n == 2:
        c.line([(cx, cy + 60 * s), (cx - 20 * s, cy + 150 * s)], (120, 120, 130), 4 * s)
        c.ellipse(cx, cy - 30 * s, 78 * s, 96 * s, (255, 120, 170), width=5)
        c.poly([(cx - 10 * s, cy + 72 * s), (cx + 10 * s, cy + 72 * s), (cx, cy + 58 * s)], (255, 120, 170))
        c.ellipse(cx - 28 * s, cy - 64 * s, 16 * s, 26 * s, (255, 255, 255, 140), outline=None)
    elif n == 3:
        col = (200, 140, 90)
        for sx in (-1, 1):
            c.circle(cx + sx * 62 * s, cy - 92 * s, 30 * s, col, width=5)
            c.circle(cx + sx * 62 * s, cy + 94 * s, 30 * s, col, width=5)
        c.ellipse(cx, cy + 50 * s, 80 * s, 70 * s, col, width=5)
        c.circle(cx, cy - 40 * s, 76 * s, col, width=5)
        c.ellipse(cx, cy - 20 * s, 34 * s, 26 * s, shade(col, 0.5), outline=None)
        for sx in (-1, 1):
            c.circle(cx + sx * 28 * s, cy - 56 * s, 9 * s, (40, 30, 40), outline=None)
        c.circle(cx, cy - 26 * s, 9 * s, (40, 30, 40), outline=None)
    elif n == 4:
        c.line([(cx, cy + 10 * s), (cx, cy + 150 * s)], (90, 170, 80), 10 * s)
        c.ellipse(cx + 36 * s, cy + 90 * s, 34 * s, 14 * s, (110, 200, 90), width=4)
        for k in range(6):
            a = math.radians(k * 60)
            c.circle(cx + math.cos(a) * 52 * s, cy - 40 * s + math.sin(a) * 52 * s, 38 * s, (255, 170, 200), width=4)
        c.circle(cx, cy - 40 * s, 34 * s, (255, 220, 80), width=4)
    elif n == 5:
        r = 110 * s
        c.paste(beach_ball(int(round(2 * r * c.ss))), cx - r, cy - r, 1 / c.ss)
        c.circle(cx, cy, r, None, outline=(80, 80, 100), width=5)
    elif n == 6:
        c.rect(cx - 120 * s, cy - 90 * s, cx, cy + 90 * s, (120, 190, 250), r=10 * s, width=5)
        c.rect(cx, cy - 90 * s, cx + 120 * s, cy + 90 * s, (120, 190, 250), r=10 * s, width=5)
        c.rect(cx - 108 * s, cy - 78 * s, cx - 8 * s, cy + 78 * s, (255, 255, 255), r=6 * s, outline=None)
        c.rect(cx + 8 * s, cy - 78 * s, cx + 108 * s, cy + 78 * s, (255, 255, 255), r=6 * s, outline=None)
        for k in range(5):
            c.line([(cx - 96 * s, cy - 50 * s + k * 26 * s), (cx - 20 * s, cy - 50 * s + k * 26 * s)], (200, 200, 210),
                   5 * s)
        c.star(cx + 58 * s, cy, 36 * s, 16 * s, (255, 210, 60))
    else:
        c.poly([(cx - 56 * s, cy), (cx + 56 * s, cy), (cx, cy + 150 * s)], (230, 180, 110), width=5)
        c.circle(cx - 30 * s, cy - 20 * s, 48 * s, (255, 180, 200), width=5)
        c.circle(cx + 30 * s, cy - 20 * s, 48 * s, (200, 240, 200), width=5)
        c.circle(cx, cy - 70 * s, 48 * s, (255, 250, 220), width=5)
        c.circle(cx + 6 * s, cy - 120 * s, 12 * s, (240, 60, 70), width=3)


def card(stage, n, variant):
    c = Canvas(SIZE, SIZE, ss=2)
    frame, inner = ((90, 170, 240), (235, 246, 255)) if stage == "road" else ((255, 160, 70), (255, 244, 228))
    if variant == "p":
        frame, inner = (236, 110, 170), (255, 236, 246)
    if variant == "snow":
        frame, inner = (120, 170, 230), (240, 248, 255)
    c.rect(6, 10, SIZE - 2, SIZE - 2, (0, 0, 0, 50), r=46, outline=None)
    c.rect(4, 4, SIZE - 8, SIZE - 8, frame, r=46, width=5)
    c.rect(24, 24, SIZE - 28, SIZE - 28, inner, r=32, outline=shade(frame, -0.1), width=3)
    if variant == "p":
        for x, y in ((70, 80), (360, 90), (80, 350), (350, 360)):
            c.ellipse(x, y + 8, 16, 13, shade(frame, 0.5), outline=None)
            for dx in (-14, 0, 14):
                c.circle(x + dx, y - 12, 6, shade(frame, 0.5), outline=None)
    if variant == "snow":
        for x, y in ((60, 70), (370, 80), (70, 360), (360, 350), (220, 50)):
            for k in range(3):
                a = math.radians(k * 60)
                c.line([(x - math.cos(a) * 16, y - math.sin(a) * 16), (x + math.cos(a) * 16, y + math.sin(a) * 16)],
                       (170, 200, 240), 4)
        c.rect(24, SIZE - 90, SIZE - 28, SIZE - 28, (255, 255, 255), r=32, outline=None)
    marker(c, stage, frame)
    item(c, n, SIZE / 2, SIZE / 2 - 10, 1.0)
    c.circle(70, 70, 34, (255, 220, 80), width=4)
    c.text(70, 72, str(n), 38, (255, 255, 255), stroke=3, stroke_fill=(200, 140, 40))
    return c.result()
