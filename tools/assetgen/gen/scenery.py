"""The world outside the windscreen: the road pictures and the things that travel along it.

The road pictures are 1260 x 640 (picture space, y down here): the horizon lies at y = 240,
the roadsides run from (550, 240) to (0, 550) and from (710, 240) to (1230, 550), the centre
lane at x = 630, so the road traffic's paths sit on the painted road. Roadside sprites are drawn
for the right-hand side, standing on their bottom edge.
"""

import random

from PIL import Image, ImageChops

from .canvas import Canvas, mix, shade
from .palette import GRASS, GRASS_NIGHT, ROAD, ROAD_NIGHT, SKY_CLOUD, SKY_DAY, SKY_NIGHT

OUT_W, OUT_H, HORIZON = 1260, 640, 240
VP = (632.0, 193.6)          # where both roadsides meet


def _left_x(y):
    return 550 - 550 / 310 * (y - 240)


def _right_x(y):
    return 710 + 520 / 310 * (y - 240)


def sky(c, w, horizon, night, cloud, seed=1, sun_x=0.16):
    top, bottom = SKY_NIGHT if night else (SKY_CLOUD if cloud else SKY_DAY)
    if night and cloud:
        top, bottom = (30, 34, 60), (72, 76, 104)
    c.vgradient(0, 0, w, horizon + 4, top, bottom)
    r = random.Random(seed)
    if night and not cloud:
        for _ in range(int(w / 14)):
            x, y = r.uniform(0, w), r.uniform(0, horizon - 20)
            c.star(x, y, r.uniform(3, 7), 1.6, (255, 250, 200), outline=None)
        # a crescent: the moon's disc with a bite taken out on its own layer
        moon = c.layer()
        moon.circle(w * 0.82, horizon * 0.32, 34, (255, 246, 190), outline=None)
        bite = c.layer()
        bite.circle(w * 0.82 + 14, horizon * 0.32 - 8, 30, (0, 0, 0), outline=None)
        moon.img.putalpha(ImageChops.subtract(moon.img.getchannel("A"), bite.img.getchannel("A")))
        c.merge(moon)
    elif not night and not cloud:
        glow = c.layer()
        glow.circle(w * sun_x, horizon * 0.35, 70, (255, 240, 160, 120), outline=None)
        c.merge(glow, blur=8)
        c.circle(w * sun_x, horizon * 0.35, 42, (255, 222, 80), width=4)
    cloud_col = (250, 252, 255) if not cloud else (214, 220, 232)
    if night:
        cloud_col = (90, 96, 130) if cloud else (70, 80, 140)
    n = 7 if cloud else 4
    for i in range(n):
        x = (i + r.uniform(0.1, 0.9)) * w / n
        y = r.uniform(horizon * 0.15, horizon * 0.6)
        s = r.uniform(0.7, 1.2) * (1.3 if cloud else 1)
        for dx, dy, rr in ((-40, 6, 26), (0, -8, 36), (42, 4, 28), (16, 14, 24), (-18, 14, 22)):
            c.circle(x + dx * s, y + dy * s, rr * s, cloud_col, outline=None)


def _windows(c, x0, y0, x1, y1, night, r, col_day=(170, 226, 255)):
    cols = max(1, int((x1 - x0) // 26))
    rows = max(1, int((y1 - y0) // 30))
    for i in range(cols):
        for j in range(rows):
            lit = night and r.random() < 0.7
            col = (255, 226, 120) if lit else ((60, 70, 110) if night else col_day)
            wx = x0 + 6 + i * (x1 - x0 - 6) / cols
            wy = y0 + 6 + j * (y1 - y0 - 6) / rows
            c.rect(wx, wy, wx + (x1 - x0 - 6) / cols - 6, wy + (y1 - y0 - 6) / rows - 8, col, r=3, width=1.5)


def outside(place, night, cloud):
    c = Canvas(OUT_W, OUT_H)
    sky(c, OUT_W, HORIZON, night, cloud, seed=3 if place == "city" else 5)
    r = random.Random(11 if place == "city" else 13)
    dim = -0.45 if night else (-0.12 if cloud else 0)
    if place == "city":
        x = -10
        while x < OUT_W:
            bw, bh = r.uniform(60, 120), r.uniform(50, 150)
            col = shade(r.choice([(255, 190, 160), (190, 210, 255), (255, 230, 160), (200, 240, 200),
                                  (240, 200, 240)]), dim)
            c.rect(x, HORIZON - bh, x + bw, HORIZON + 6, col, r=10, width=2.5)
            _windows(c, x + 6, HORIZON - bh + 10, x + bw - 6, HORIZON - 8, night, r)
            x += bw + r.uniform(2, 14)
        ground = shade((150, 206, 120), dim)
    else:
        for i, (hx, hr, col) in enumerate(((150, 260, (150, 214, 110)), (620, 320, (120, 196, 96)),
                                           (1100, 280, (160, 220, 120)))):
            c.ellipse(hx, HORIZON + 40, hr, 120, shade(col, dim), width=2.5)
        # barn and silo on the hill
        bx = 900
        c.rect(bx, HORIZON - 70, bx + 90, HORIZON + 2, shade((220, 80, 70), dim), r=6, width=2.5)
        c.poly([(bx - 8, HORIZON - 66), (bx + 45, HORIZON - 106), (bx + 98, HORIZON - 66)],
               shade((160, 70, 60), dim), width=2.5)
        c.rect(bx + 30, HORIZON - 36, bx + 60, HORIZON + 2, shade((255, 240, 200), dim), r=3, width=2)
        c.rect(bx + 100, HORIZON - 90, bx + 130, HORIZON + 2, shade((200, 200, 210), dim), r=14, width=2.5)
        for tx in (60, 260, 420, 1180):
            c.rect(tx - 5, HORIZON - 30, tx + 5, HORIZON + 2, shade((140, 100, 70), dim), r=3, width=2)
            c.circle(tx, HORIZON - 44, 26, shade((90, 180, 90), dim), width=2.5)
        ground = shade(GRASS if not night else GRASS_NIGHT, -0.05 if cloud and not night else 0)
    # ground below the horizon, then the road in perspective
    c.rect(-5, HORIZON, OUT_W + 5, OUT_H + 5, ground, outline=None)
    if place == "yard":
        for i in range(40):
            gx, gy = r.uniform(0, OUT_W), r.uniform(HORIZON + 20, OUT_H)
            if _left_x(gy) - 20 < gx < _right_x(gy) + 20:
                continue
            k = (gy - HORIZON) / 400 + 0.3
            c.circle(gx, gy, 6 * k, shade((255, 230, 90) if i % 2 else (255, 160, 190), dim), outline=None)
    road = ROAD_NIGHT if night else ROAD
    curb = shade((236, 226, 206) if place == "city" else (200, 170, 120), dim)
    yb = OUT_H + 5
    walk = 260 if place == "city" else 60     # pavement width at the bottom edge

    def outer(y, side):
        edge = (_left_x(yb) - walk) if side < 0 else (_right_x(yb) + walk)
        return VP[0] + (edge - VP[0]) * (y - VP[1]) / (yb - VP[1])
    c.poly([(outer(HORIZON, -1), HORIZON), (outer(yb, -1), yb), (outer(yb, 1), yb), (outer(HORIZON, 1), HORIZON)],
           curb, outline=None)
    if place == "city":
        # paving joints across the pavement, closer together toward the horizon
        for k in range(1, 14):
            y = HORIZON + (OUT_H - HORIZON) * (k / 14) ** 1.8
            t = (y - HORIZON) / (OUT_H - HORIZON)
            for side in (-1, 1):
                x_road = _left_x(y) if side < 0 else _right_x(y)
                c.line([(x_road, y), (outer(y, side), y)], shade(curb, -0.12), 1 + 2 * t)
    c.poly([(550, 240), (_left_x(yb), yb), (_right_x(yb), yb), (710, 240)], road, outline=None)
    if cloud:
        wet = c.layer()
        for i in range(6):
            y = 300 + i * 55
            wet.ellipse(630 + (i % 3 - 1) * 180 * (y - 240) / 310, y, 60 * (y - 200) / 200, 8 * (y - 200) / 200,
                        (255, 255, 255, 40), outline=None)
        c.merge(wet)
    # dashed lane lines, dashes growing toward the bus
    for frac in (1 / 3, 2 / 3):
        xb = -160 + frac * (1381 + 160)
        t = 0.0
        while t < 1.0:
            t1 = min(1.0, t + 0.03 + t * 0.12)
            y0 = VP[1] + (OUT_H + 10 - VP[1]) * t ** 1.6
            y1 = VP[1] + (OUT_H + 10 - VP[1]) * t1 ** 1.6
            if y0 > HORIZON + 2:
                x0 = VP[0] + (xb - VP[0]) * (y0 - VP[1]) / (OUT_H + 10 - VP[1])
                x1 = VP[0] + (xb - VP[0]) * (y1 - VP[1]) / (OUT_H + 10 - VP[1])
                c.line([(x0, y0), (x1, y1)], (255, 255, 240) if not night else (220, 220, 200),
                       1 + 9 * (y0 - HORIZON) / 400)
            t = t1 + 0.04 + t * 0.1
    c.line([(550, 240), (_left_x(OUT_H + 5), OUT_H + 5)], (255, 255, 255), 3)
    c.line([(710, 240), (_right_x(OUT_H + 5), OUT_H + 5)], (255, 255, 255), 3)
    if cloud and not night:
        haze = c.layer()
        haze.rect(0, 0, OUT_W, OUT_H, (180, 190, 210, 50), outline=None)
        c.merge(haze)
    return c.result()


# -- roadside sprites (right-hand side; the game mirrors scenery for the left) ---------------------

def _tree(c, x, base, h, col, night, r):
    dim = -0.45 if night else 0
    c.rect(x - 9, base - h * 0.45, x + 9, base, shade((150, 100, 70), dim), r=5)
    for dx, dy, rr in ((0, -0.72, 0.3), (-0.18, -0.55, 0.22), (0.18, -0.55, 0.22)):
        c.circle(x + dx * h, base + dy * h, rr * h, shade(col, dim))
    if not night:
        c.circle(x - 0.08 * h, base - 0.8 * h, 0.07 * h, (255, 255, 255, 90), outline=None)


def item(number, night):
    """Scenery number 1-6 (city) and 8-11 (yard), drawn standing at the bottom of the box."""
    r = random.Random(number)
    dim = -0.45 if night else 0
    c = Canvas(200, 260)
    base = 254
    if number in (1, 4):
        col = [(255, 180, 150), (170, 200, 255)][number == 4]
        c.rect(20, 40, 180, base, shade(col, dim), r=14, width=4)
        _windows(c, 34, 56, 166, base - 60, night, r)
        c.rect(80, base - 56, 120, base, shade((150, 100, 70), dim), r=6)
    elif number in (2, 5):
        col = [(255, 230, 140), (200, 240, 190)][number == 5]
        c.rect(16, 110, 184, base, shade(col, dim), r=12, width=4)
        for i in range(6):
            stripe = (240, 90, 90) if i % 2 == 0 else (255, 255, 255)
            c.rect(16 + i * 28, 96, 16 + (i + 1) * 28, 130, shade(stripe, dim), r=6, width=2)
        c.rect(34, 150, 106, 210, (255, 226, 120) if night else (170, 226, 255), r=8, width=3)
        c.rect(124, 150, 166, base, shade((150, 100, 70), dim), r=6)
        # a sign with a picture, never lettering: the left roadside shows this mirrored
        c.circle(100, 66, 30, shade((255, 255, 255), dim), outline=shade((240, 90, 90), dim), width=4)
        if number == 2:
            c.rect(84, 60, 116, 88, shade((240, 90, 90), dim), r=5, width=2)
            c.arc(100, 60, 10, 12, 180, 360, shade((200, 60, 60), dim), 4)
        else:
            c.rect(84, 56, 112, 84, shade((150, 100, 70), dim), r=7, width=2)
            c.arc(114, 68, 8, 9, 270, 90, shade((150, 100, 70), dim), 4)
            for dx in (-6, 4):
                c.arc(98 + dx, 44, 4, 8, 100, 260, shade((200, 200, 210), dim), 3)
    elif number in (3, 6):
        if number == 3:
            c.rect(94, 40, 106, base, shade((110, 120, 140), dim), r=5)
            c.rect(70, 30, 130, 52, shade((110, 120, 140), dim), r=10)
            lamp = (255, 240, 150) if night else (255, 250, 220)
            if night:
                g = c.layer()
                g.circle(100, 62, 40, (255, 240, 150, 140), outline=None)
                c.merge(g, blur=6)
            c.ellipse(100, 58, 22, 12, lamp)
        else:
            _tree(c, 100, base, 240, (110, 200, 110), night, r)
    elif number in (8, 10):
        _tree(c, 100, base, 250 if number == 8 else 200, (100, 196, 100) if number == 8 else (170, 210, 90),
              night, r)
        if number == 10:
            for dx, dy in ((-30, -150), (26, -120), (0, -175)):
                c.circle(100 + dx, base + dy, 9, shade((240, 70, 70), dim))
    elif number == 9:
        c.rect(10, 170, 190, base, shade((220, 80, 70), dim), r=8, width=4)
        c.poly([(0, 176), (100, 96), (200, 176)], shade((170, 70, 60), dim), width=4)
        c.rect(70, 196, 130, base, shade((255, 240, 200), dim), r=4, width=3)
        c.line([(70, 196), (130, base)], shade((220, 80, 70), dim), 4)
        c.line([(130, 196), (70, base)], shade((220, 80, 70), dim), 4)
    elif number == 11:
        for i in range(3):
            x = 30 + i * 70
            c.rect(x - 8, 150, x + 8, base, shade((230, 190, 130), dim), r=5)
            c.poly([(x - 8, 150), (x, 136), (x + 8, 150)], shade((230, 190, 130), dim))
        c.rect(10, 172, 190, 186, shade((230, 190, 130), dim), r=5)
        c.rect(10, 212, 190, 226, shade((230, 190, 130), dim), r=5)
        for i in range(5):
            c.circle(20 + i * 40, base - 8, 12, shade((255, 120, 170) if i % 2 else (255, 230, 80), dim))
    return c.result()


def stop_sign(left, night):
    """The bus stop: a round blue sign with a white bus on a pole, and a bench. The bus on the
    sign is no bus of the game's four (one sign serves every ride)."""
    dim = -0.4 if night else 0
    c = Canvas(150, 280)
    px = 52 if not left else 98
    c.rect(px - 7, 60, px + 7, 276, shade((120, 130, 150), dim), r=5)
    if night:
        # the glow must fade out before the picture's edge (the pole stands 52 from it)
        g = c.layer()
        g.circle(px, 58, 40, (255, 240, 160, 150), outline=None)
        c.merge(g, blur=3.5)
    blue = shade((50, 130, 225), dim)
    c.circle(px, 54, 44, shade((255, 255, 255), dim), outline=shade((40, 90, 170), dim), width=4)
    c.circle(px, 54, 37, blue, outline=None)
    c.rect(px - 21, 34, px + 21, 66, shade((255, 255, 255), dim), r=8, outline=None)
    c.rect(px - 15, 40, px + 15, 52, blue, r=3, outline=None)
    c.circle(px - 11, 67, 6, shade((255, 255, 255), dim), outline=blue, width=3)
    c.circle(px + 11, 67, 6, shade((255, 255, 255), dim), outline=blue, width=3)
    bx0, bx1 = (70, 146) if not left else (4, 80)
    c.rect(bx0, 216, bx1, 230, shade((200, 140, 90), dim), r=5, width=3)
    c.rect(bx0 + 6, 230, bx0 + 14, 270, shade((120, 130, 150), dim), r=3)
    c.rect(bx1 - 14, 230, bx1 - 6, 270, shade((120, 130, 150), dim), r=3)
    return c.result()


def speed_bump():
    c = Canvas(500, 64)
    c.rect(4, 8, 496, 60, (250, 210, 60), r=26, width=4)
    for i in range(8):
        x = 30 + i * 60
        c.poly([(x, 12), (x + 28, 12), (x + 10, 56), (x - 18, 56)], (60, 60, 70), outline=None)
    c.rect(4, 8, 496, 60, None, r=26, outline=(150, 120, 30), width=4)
    return c.result()


def lane_mark():
    """A small arrow painted on a lane: seen from the driver's seat it lies flat, so it is
    wide and short, its tip (further away) narrower than its tail."""
    c = Canvas(120, 90)
    pts = [(60, 50), (98, 64), (76, 64), (80, 84), (40, 84), (44, 64), (22, 64)]
    c.poly([(x, y + 2) for x, y in pts], (90, 94, 106, 90), outline=None)
    c.poly(pts, (255, 255, 245), outline=(214, 214, 204), width=2)
    return c.result()


def night_tint(img, amount=0.45):
    """Darken a finished picture toward a blue night."""
    over = Image.new("RGBA", img.size, (20, 26, 70, int(255 * amount)))
    out = img.copy()
    a = img.getchannel("A")
    out.alpha_composite(over)
    out.putalpha(a)
    return out


def rain(c, w, h, seed, n=140):
    r = random.Random(seed)
    for _ in range(n):
        x, y = r.uniform(0, w), r.uniform(0, h)
        c.line([(x, y), (x - 6, y + 22)], (210, 230, 255, 190), 2.5)


def snow(c, w, h, seed, n=120):
    r = random.Random(seed)
    for _ in range(n):
        c.circle(r.uniform(0, w), r.uniform(0, h), r.uniform(2.5, 6.5), (255, 255, 255, 230),
                 outline=mix((255, 255, 255), (180, 200, 230), 0.5), width=1)


def sparkles(c, w, h, seed, n=20, col=(255, 240, 140)):
    r = random.Random(seed)
    for _ in range(n):
        c.star(r.uniform(0, w), r.uniform(0, h), r.uniform(6, 14), 3, col, points=4, rot=r.uniform(0, 90),
               outline=None)


def bunting(c, pts, flags, size, line=(200, 120, 90)):
    """A string of little triangle flags along the polyline pts (four segments)."""
    c.line(pts, line, 3 if size < 14 else 4)
    for i in range(flags):
        t = (i + 0.5) / flags
        seg = min(len(pts) - 2, int(t * (len(pts) - 1)))
        u = t * (len(pts) - 1) - seg
        (x0, y0), (x1, y1) = pts[seg], pts[seg + 1]
        x, y = x0 + (x1 - x0) * u, y0 + (y1 - y0) * u
        col = [(255, 115, 125), (255, 215, 90), (115, 200, 255), (140, 220, 120)][i % 4]
        c.poly([(x - size, y), (x + size, y), (x, y + size * 2.2)], col, width=2)
