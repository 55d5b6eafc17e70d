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
    """The chosen bus arriving at a bus stop; kind: sunny, rain, snow, or overcast for a
    picture that serves more than one weather."""
    c = Canvas(W, H, ss=2)
    # The scene stands LIFT higher than the land's default so the caption, 80 up from the
    # bottom, lies on the grass below the road and not over the wheels.
    lift = 56
    _land(c, night, kind != "sunny", horizon=380 - lift, seed=idx + 20)
    stop = scenery.stop_sign(False, night)
    c.paste(stop, 690, 220 - lift, 1.1)
    for n in range(2):
        kid = people.picture(idx * 3 + n, guest=BUSES[idx]["guests"], snow=kind == "snow", umbrella=kind == "rain")
        if night:
            kid = scenery.night_tint(kid, 0.3)
        c.paste(kid, 740 + n * 110, 290 - lift - people.HEADROOM * 0.9, 0.9)
    b = bus.picture(idx, "open", "open")
    if night:
        glow = c.layer()
        for sx in (-1, 1):
            glow.ellipse(380 + sx * 100, 520 - lift, 160, 70, (255, 240, 160, 160), outline=None)
        c.merge(glow, blur=20)
    c.paste(b, 180, 150 - lift, 1.0)
    _weather(c, kind if kind in ("rain", "snow") else None, idx)
    return c.result()


def _friends(c, idx, cold, y=300):
    """Five passengers around the bus, all inside the picture, smiling."""
    for n, x in enumerate((20, 120, 700, 800)):
        kid = people.picture(idx * 5 + n, guest=BUSES[idx]["guests"], snow=cold)
        c.paste(kid, x, y - people.HEADROOM * 0.92, 0.92)


def _depot(c):
    """Inside the bus depot in the evening: warm lamps, tall windows of soft dusk, a tiled floor.
    It shows neither stars nor sun nor weather, so one picture serves a clear night and a day
    of rain or snow alike."""
    c.rect(-5, -5, W + 5, H + 5, (236, 206, 170), outline=None)
    for x in range(-40, W, 128):
        c.rect(x + 64, 0, x + 78, 420, (222, 190, 152), outline=None)
    for x in (150, 410, 670):
        c.rect(x, 70, x + 200, 300, (246, 226, 196), r=96, width=6, outline=(176, 130, 96))
        c.rect(x + 10, 80, x + 190, 290, (168, 174, 206), r=88, outline=(176, 130, 96), width=8)
        c.poly([(x + 40, 250), (x + 120, 100), (x + 150, 100), (x + 70, 250)], (230, 226, 240, 90), outline=None)
        c.line([(x + 100, 80), (x + 100, 290)], (176, 130, 96), 6)
        c.line([(x + 12, 190), (x + 188, 190)], (176, 130, 96), 6)
    c.rect(-5, 0, W + 5, 26, (150, 110, 84), outline=None)
    for x in (140, 512, 884):
        c.line([(x, 26), (x, 70)], (90, 70, 60), 4)
        glow = c.layer()
        glow.circle(x, 92, 70, (255, 236, 160, 120), outline=None)
        c.merge(glow, blur=14)
        c.pie(x, 92, 34, 26, 180, 360, (255, 190, 90), outline=(170, 110, 60), width=3)
        c.circle(x, 96, 10, (255, 250, 220), outline=None)
    c.rect(-5, 420, W + 5, H + 5, (200, 170, 140), outline=None)
    for y, k in ((450, 0), (500, 1), (570, 2)):
        c.line([(-5, y), (W + 5, y)], (180, 150, 122), 3 + k)
    for x in range(-200, W + 200, 120):
        c.line([(512 + (x - 512) * 0.45, 420), (x, H + 5)], (180, 150, 122), 3)
    scenery.bunting(c, [(0, 40), (256, 80), (512, 50), (768, 80), (1024, 40)], 24, 12)


def ending(idx, night, cold, fits="own"):
    """The bus home with its friends. fits names the rides that select the picture: "own" its
    time and weather only, "day" a sunny or a rainy day (sun between clouds, a rainbow),
    "indoor" a clear night and any day or night of rain or snow (the depot hall)."""
    c = Canvas(W, H, ss=2)
    if fits == "indoor":
        _depot(c)
    else:
        _land(c, night, cold or fits == "day", horizon=330, seed=idx + 40)
        if fits == "day":
            for k, col in enumerate(((255, 120, 120), (255, 190, 100), (255, 240, 120), (140, 220, 120),
                                     (120, 190, 255), (180, 150, 240))):
                c.arc(512, 400, 470 - k * 16, 300 - k * 16, 180, 360, col + (200,), 16)
            c.circle(880, 90, 44, (255, 222, 80), width=4)
            for x, y in ((820, 110), (930, 120)):
                c.ellipse(x, y, 60, 28, (250, 252, 255), outline=None)
        glow = c.layer()
        glow.circle(512, 300, 250, (255, 240, 150, 110), outline=None)
        c.merge(glow, blur=30)
        if not cold and not night and fits == "own":
            scenery.sparkles(c, W, 320, idx + 5, 24)
    # The bus a little smaller and higher: the caption (its bottom 120 up, over the card row)
    # then lies under its wheels, not over its mouth and bumper.
    _friends(c, idx, cold, y=260)
    c.paste(bus.picture(idx, "happy", "open"), 342, 92, 0.85)
    if cold:
        _weather(c, "snow", idx + 9)
    return c.result()


def splash():
    """The maker's splash: a bright round badge with a bus, no lettering (both languages)."""
    c = Canvas(W, H, ss=2)
    c.vgradient(0, 0, W, H, (255, 230, 150), (255, 180, 120))
    r = random.Random(4)
    for _ in range(24):
        c.circle(r.uniform(0, W), r.uniform(0, H), r.uniform(10, 40), (255, 255, 255, 60), outline=None)
    for k, col in enumerate(((255, 130, 130), (255, 200, 110), (255, 240, 140), (150, 220, 130), (130, 190, 255))):
        c.arc(512, 300, 250 - k * 14, 250 - k * 14, 180, 360, col, 14)
    c.circle(512, 300, 150, (255, 255, 255), outline=(255, 200, 90), width=8)
    c.paste(bus.picture(3, "open", "open"), 392, 180, 0.6)
    for i, b in enumerate(BUSES):
        c.circle(392 + i * 80, 520, 22, b["body"], width=4)
        c.star(392 + i * 80, 520, 11, 5, (255, 255, 255), outline=None)
    return c.result()


def menu_back():
    """Main menu: a sunny town square with room for the buses and the start bar. The header
    buttons take the top corners, so the sun shines in the middle of the sky."""
    c = Canvas(W, H, ss=2)
    scenery.sky(c, W, 330, False, False, 8, sun_x=0.6)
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
    return c.result()


def _meadow(c, seed):
    c.vgradient(0, 0, W, H, (180, 230, 255), (230, 248, 255))
    scenery.sparkles(c, W, 200, seed, 16, (255, 255, 255))
    c.ellipse(220, 440, 420, 90, shade(GRASS, 0.15), outline=None)
    c.ellipse(840, 450, 420, 100, shade(GRASS, 0.08), outline=None)
    c.rect(-5, 420, W + 5, H + 5, GRASS, outline=None)
    r = random.Random(seed)
    for _ in range(40):
        x, y = r.uniform(0, W), r.uniform(500, H)
        c.circle(x, y, r.uniform(4, 7), r.choice([(255, 240, 120), (255, 180, 200), (255, 255, 255)]),
                 outline=None)


def select_back():
    """The buses' meadow; no lettering: the buses themselves say which is which."""
    c = Canvas(W, H, ss=2)
    _meadow(c, 3)
    # the buses stand 370 points below the top at scale 0.36: wheels touch y 474 here
    for i in range(4):
        x = 177 + i * 223
        c.ellipse(x, 474, 104, 22, shade(GRASS, -0.2), outline=None)
    return c.result()


def consent_back():
    """Behind the consent panel: the meadow with clouds, and nothing that waits for a bus."""
    c = Canvas(W, H, ss=2)
    _meadow(c, 6)
    for x, y, s in ((150, 110, 1.0), (880, 90, 1.2), (520, 60, 0.8)):
        for dx, dy, rr in ((-40, 6, 26), (0, -8, 36), (42, 4, 28)):
            c.circle(x + dx * s, y + dy * s, rr * s, (255, 255, 255), outline=None)
    return c.result()


def cabin(idx, night):
    """Looking down the aisle from the driver's end; the back row of seats is painted here.
    The night picture also serves rainy and snowy days: lamps lit, windows of dusky slate."""
    col = BUSES[idx]["body"]
    glass = (170, 226, 255) if not night else (112, 130, 164)
    c = Canvas(W, H, ss=2)
    wall = shade(col, 0.7) if not night else shade(col, -0.35)
    c.rect(-5, -5, W + 5, H + 5, wall, outline=None)
    c.poly([(0, H), (300, 250), (724, 250), (W, H)], (200, 170, 130) if not night else (90, 76, 70), outline=None)
    c.rect(250, 40, 774, 250, shade(wall, -0.08), r=20, width=3)
    c.rect(380, 52, 644, 120, glass, r=20, width=4)
    for sx in (-1, 1):
        for k in range(3):
            x0 = 512 + sx * (290 + k * 80)
            c.rect(min(x0, x0 + sx * 70), 70 + k * 40, max(x0, x0 + sx * 70), 200 + k * 60, glass, r=16, width=3)
    for x in (351, 661):
        c.rect(x - 95, 90, x + 95, 236, shade(col, -0.1), r=26, width=4)
        c.rect(x - 80, 102, x + 80, 132, shade(col, 0.3), r=14, outline=None)
        c.rect(x - 100, 212, x + 100, 250, shade(col, -0.25), r=18, width=4)
    c.rect(0, 0, W, 30, shade(col, -0.2), outline=None)
    if night:
        for x in (250, 512, 774):
            glow = c.layer()
            glow.ellipse(x, 34, 120, 40, (255, 236, 170, 110), outline=None)
            c.merge(glow, blur=10)
            c.rect(x - 60, 22, x + 60, 34, (255, 246, 210), r=6, outline=None)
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
