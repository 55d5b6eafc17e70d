"""Full-screen story pictures (1024 x 614): openings, endings, splash, menu and selection
backgrounds, cabins, and the seat rows. All share one sky/ground vocabulary with the road.
"""
import random

from . import bus, people, scenery
from .canvas import Canvas, shade
from .palette import BUSES, GRASS, GRASS_NIGHT, WINDOW

W, H = 1024, 614


def _land(c, night, cloud, horizon=380, seed=1):
    scenery.sky(c, W, horizon, night, cloud, seed)
    dim = -0.45 if night else (-0.1 if cloud else 0)
    c.ellipse(200, horizon + 60, 420, 140, shade((150, 214, 110), dim), width=3)
    c.ellipse(820, horizon + 70, 460, 150, shade((120, 196, 96), dim), width=3)
    c.rect(-5, horizon + 40, W + 5, H + 5, shade(GRASS if not night else GRASS_NIGHT, 0), outline=None)
    c.rect(-5, horizon + 110, W + 5, horizon + 190, shade((130, 134, 146), dim), outline=None)
    for x in range(0, W, 120):
        c.rect(x + 20, horizon + 146, x + 80, horizon + 154, (255, 255, 240) if not night else (200, 200, 190),
               r=3, outline=None)


def _weather(c, kind, seed):
    over = c.layer()
    if kind == "rain":
        scenery.rain(over, W, H, seed, 220)
    elif kind == "snow":
        scenery.snow(over, W, H, seed, 160)
        c.rect(-5, H - 40, W + 5, H + 5, (245, 248, 255), outline=None)
    c.merge(over)


def opening(idx, night, kind):
    """The chosen bus arriving at a bus stop; kind: sunny, rain, snow or wet (rain or snow)."""
    c = Canvas(W, H, ss=2)
    _land(c, night, kind != "sunny", seed=idx + 20)
    stop = scenery.stop_sign(False, night)
    c.paste(stop, 690, 220, 1.1)
    for n in range(2):
        kid = people.picture(idx * 3 + n, guest=idx in (0, 3), snow=kind == "snow", umbrella=kind in ("rain", "wet"))
        if night:
            kid = scenery.night_tint(kid, 0.3)
        c.paste(kid, 740 + n * 110, 290, 0.9)
    b = bus.picture(idx, "open", "open")
    if night:
        glow = c.layer()
        for sx in (-1, 1):
            glow.ellipse(380 + sx * 100, 520, 160, 70, (255, 240, 160, 160), outline=None)
        c.merge(glow, blur=20)
    c.paste(b, 180, 150, 1.0)
    _weather(c, "snow" if kind == "snow" else ("rain" if kind in ("rain", "wet") else None), idx)
    return c.result()


def ending(idx, night, cold):
    """The bus home at the depot with its friends and a burst of stars."""
    c = Canvas(W, H, ss=2)
    _land(c, night, cold, seed=idx + 40)
    glow = c.layer()
    glow.circle(512, 300, 260, (255, 240, 150, 130), outline=None)
    c.merge(glow, blur=30)
    scenery.sparkles(c, W, 320, idx + 5, 30)
    for n in range(3):
        kid = people.picture(idx * 5 + n, guest=idx in (0, 3), snow=cold, mood="call")
        c.paste(kid, 80 + n * 80 if n < 2 else 770, 300, 0.95)
    kid = people.picture(idx * 5 + 4, guest=idx in (0, 3), snow=cold, mood="call")
    c.paste(kid, 870, 300, 0.95)
    c.paste(bus.picture(idx, "happy", "open"), 312, 120, 1.0)
    if cold:
        _weather(c, "snow", idx + 9)
    return c.result()


def splash():
    c = Canvas(W, H, ss=2)
    c.vgradient(0, 0, W, H, (255, 230, 150), (255, 180, 120))
    r = random.Random(4)
    for _ in range(24):
        c.circle(r.uniform(0, W), r.uniform(0, H), r.uniform(10, 40), (255, 255, 255, 60), outline=None)
    c.circle(512, 250, 150, (255, 255, 255), outline=(255, 200, 90), width=8)
    c.paste(bus.picture(3, "open", "open"), 392, 130, 0.6)
    c.text(512, 470, "Little Wheels", 64, (255, 255, 255), stroke=4, stroke_fill=(230, 120, 60))
    c.text(512, 530, "picture-book games", 28, (180, 90, 40))
    return c.result()


def menu_back():
    """Main menu: a sunny town square with room for the buses and the start bar."""
    c = Canvas(W, H, ss=2)
    scenery.sky(c, W, 330, False, False, 8)
    r = random.Random(9)
    x = -10
    while x < W:
        bw, bh = r.uniform(80, 140), r.uniform(80, 170)
        col = r.choice([(255, 190, 160), (190, 210, 255), (255, 230, 160), (200, 240, 200), (240, 200, 240)])
        c.rect(x, 330 - bh, x + bw, 336, col, r=14, width=3)
        for i in range(int(bw // 34)):
            for j in range(int(bh // 40)):
                c.rect(x + 10 + i * 34, 330 - bh + 14 + j * 40, x + 34 + i * 34, 330 - bh + 40 + j * 40, WINDOW,
                       r=4, width=2)
        x += bw + r.uniform(6, 20)
    c.rect(-5, 330, W + 5, H + 5, GRASS, outline=None)
    c.rect(-5, 380, W + 5, 520, (150, 154, 166), outline=None)
    for xx in range(0, W, 130):
        c.rect(xx + 20, 446, xx + 90, 456, (255, 255, 240), r=4, outline=None)
    c.text(600, 80, "Bus Ride", 72, (255, 255, 255), stroke=5, stroke_fill=(240, 120, 70))
    return c.result()


def select_back():
    c = Canvas(W, H, ss=2)
    c.vgradient(0, 0, W, H, (180, 230, 255), (230, 248, 255))
    scenery.sparkles(c, W, 200, 3, 16, (255, 255, 255))
    c.rect(-5, 420, W + 5, H + 5, GRASS, outline=None)
    # the buses stand 370 points below the top at scale 0.36: wheels touch y 474 here
    for i in range(4):
        x = 177 + i * 223
        c.ellipse(x, 474, 104, 22, shade(GRASS, -0.2), outline=None)
        c.rect(x - 80, 520, x + 80, 566, BUSES[i]["body"], r=22, width=4)
        c.text(x, 544, ["빨강", "초록", "파랑", "노랑"][i], 26, (255, 255, 255), stroke=2,
               stroke_fill=shade(BUSES[i]["body"], -0.5))
    c.text(512, 80, "어떤 버스를 탈까요?  Which bus?", 40, (255, 255, 255), stroke=4, stroke_fill=(90, 150, 230))
    return c.result()


def cabin(idx, night):
    """Looking down the aisle from the driver's end; the back row of seats is painted here."""
    col = BUSES[idx]["body"]
    glass = (170, 226, 255) if not night else (30, 40, 90)
    c = Canvas(W, H, ss=2)
    wall = shade(col, 0.7) if not night else shade(col, -0.55)
    c.rect(-5, -5, W + 5, H + 5, wall, outline=None)
    c.poly([(0, H), (300, 250), (724, 250), (W, H)], (200, 170, 130) if not night else (90, 76, 70), outline=None)
    c.rect(250, 40, 774, 250, shade(wall, -0.08), r=20, width=3)
    c.rect(380, 52, 644, 120, glass, r=20, width=4)
    for sx in (-1, 1):
        for k in range(3):
            x0 = 512 + sx * (290 + k * 80)
            c.rect(min(x0, x0 + sx * 70), 70 + k * 40, max(x0, x0 + sx * 70), 200 + k * 60, glass, r=16, width=3)
    if night:
        scenery.sparkles(c, 300, 100, 3, 6, (255, 250, 200))
    for x in (351, 661):
        c.rect(x - 95, 90, x + 95, 236, shade(col, -0.1), r=26, width=4)
        c.rect(x - 80, 102, x + 80, 132, shade(col, 0.3), r=14, outline=None)
        c.rect(x - 100, 212, x + 100, 250, shade(col, -0.25), r=18, width=4)
    c.rect(0, 0, W, 30, shade(col, -0.2), outline=None)
    c.line([(100, 36), (924, 36)], (200, 200, 210), 6)
    for x in range(160, W - 100, 140):
        c.line([(x, 36), (x, 56)], (200, 200, 210), 4)
        c.circle(x, 62, 8, (240, 240, 250), width=2)
    return c.result()


def seats(idx, row):
    """Seat row 1 (middle) or 2 (front): backrests and cushions across the width, aisle clear.
    Row 1 is 320 high (centred 243 points up the cabin), row 2 300 high (centred 120)."""
    col = BUSES[idx]["body"]
    h = 320 if row == 1 else 300
    c = Canvas(W, h)
    xs, half, back_h, cush = ((257, 755), 150, 200, (130, 180)) if row == 1 else ((171, 834), 195, 190, (140, 200))
    for x in xs:
        c.rect(x - half, 4, x + half, back_h, shade(col, -0.05), r=30, width=4)
        c.rect(x - half + 20, 18, x + half - 20, 56, shade(col, 0.3), r=16, outline=None)
        c.rect(x - half - 10, cush[0], x + half + 10, cush[1], shade(col, -0.2), r=24, width=4)
        for sx in (-1, 1):
            c.rect(x + sx * (half - 30) - 12, cush[1] - 4, x + sx * (half - 30) + 12, h - 4, (150, 150, 165), r=6)
    return c.result()
