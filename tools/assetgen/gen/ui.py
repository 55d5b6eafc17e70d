"""Buttons, panels, icons and small effects in the shared rounded style."""
import math

from .canvas import Canvas, shade
from .palette import CREAM

ORANGE = (255, 170, 60)
GREEN = (110, 200, 90)
BLUE = (90, 170, 240)
PINK = (255, 130, 150)


def panel(w, h, fill=CREAM, border=(255, 190, 90), radius=36, title_band=None):
    """A soft cream card with a thick rounded border and a drop shadow."""
    c = Canvas(w, h)
    c.rect(8, 14, w - 4, h - 2, (0, 0, 0, 50), r=radius, outline=None)
    c.rect(4, 4, w - 8, h - 10, border, r=radius, width=4)
    c.rect(16, 16, w - 20, h - 22, fill, r=radius - 12, outline=shade(border, -0.1), width=3)
    if title_band:
        c.rect(16, 16, w - 20, 16 + title_band, shade(border, 0.45), r=radius - 12, outline=None)
    return c.result()


def button(w, h, fill=ORANGE, label=None, label_size=None, pressed=False, glyph=None):
    """glyph "play" puts a white arrow on the button instead of a word."""
    c = Canvas(w, h)
    depth = 4 if pressed else 8
    c.rect(3, 3 + (8 - depth), w - 3, h - 3, shade(fill, -0.3), r=(h - 6) / 2, width=3)
    c.rect(3, 3 + (8 - depth), w - 3, h - 3 - depth, fill, r=(h - 6 - depth) / 2, width=3)
    c.rect(14, 9 + (8 - depth), w - 14, (h - depth) * 0.42, shade(fill, 0.35), r=(h - depth) * 0.16,
           outline=None)
    if label:
        c.text(w / 2, (h - depth) / 2 + (8 - depth) / 2 + 2, label, label_size or h * 0.42, (255, 255, 255),
               stroke=2, stroke_fill=shade(fill, -0.45))
    if glyph == "play":
        cx, cy, s = w / 2 + h * 0.06, (h - depth) / 2 + (8 - depth) / 2, h * 0.28
        c.poly([(cx - s * 0.8, cy - s), (cx + s, cy), (cx - s * 0.8, cy + s)], (255, 255, 255),
               outline=shade(fill, -0.45), width=3)
    return c.result()


def toast_button(w=160, h=66):
    """The question box's button, white: the box tints each of its buttons its own colour."""
    return button(w, h, (246, 246, 246))


ANSWER_BADGES = {"play": (70, 170, 60), "home": (225, 105, 100), "yes": (70, 170, 60), "no": (225, 105, 100)}


def answer_badge(glyph, d=60):
    """The picture at the outer end of a question's button that a child reads without words:
    play (stay and play on), home (leave), yes (a tick) and no (a cross)."""
    fill = ANSWER_BADGES[glyph]
    c = Canvas(d, d)
    c.circle(d / 2, d / 2 + 2, d / 2 - 3, (0, 0, 0, 50), outline=None)
    c.circle(d / 2, d / 2, d / 2 - 4, fill, outline=(255, 255, 255), width=4)
    cx, cy, s = d / 2, d / 2, d / 2 - 4
    white = (255, 255, 255)
    if glyph == "play":
        c.poly([(cx - s * 0.32, cy - s * 0.5), (cx + s * 0.52, cy), (cx - s * 0.32, cy + s * 0.5)], white,
               outline=None)
    elif glyph == "home":
        c.poly([(cx, cy - s * 0.6), (cx + s * 0.62, cy - s * 0.02), (cx - s * 0.62, cy - s * 0.02)], white,
               outline=None)
        c.rect(cx - s * 0.42, cy - s * 0.1, cx + s * 0.42, cy + s * 0.52, white, r=s * 0.08, outline=None)
        c.rect(cx - s * 0.13, cy + s * 0.14, cx + s * 0.13, cy + s * 0.52, fill, r=s * 0.05, outline=None)
    elif glyph == "yes":
        c.line([(cx - s * 0.45, cy + s * 0.02), (cx - s * 0.12, cy + s * 0.36), (cx + s * 0.48, cy - s * 0.36)],
               white, s * 0.2)
    elif glyph == "no":
        for a in (45, 135):
            r = math.radians(a)
            c.line([(cx - math.cos(r) * s * 0.42, cy - math.sin(r) * s * 0.42),
                    (cx + math.cos(r) * s * 0.42, cy + math.sin(r) * s * 0.42)], white, s * 0.2)
    return c.result()


def pointing_hand(w=120, h=140):
    """A soft cartoon hand, index finger up, its fingertip at the picture's top left quarter
    (x = 0.36 w, y = 0.06 h): the opening's sign that the picture wants a tap."""
    from PIL import Image
    skin, edge = (255, 222, 190), (196, 140, 100)
    c = Canvas(w, h)
    # the palm and the three folded fingers
    c.rect(w * 0.22, h * 0.44, w * 0.86, h * 0.9, skin, r=w * 0.2, outline=edge, width=4)
    for k in range(3):
        c.rect(w * (0.52 + 0.12 * k) - w * 0.08, h * 0.44, w * (0.52 + 0.12 * k) + w * 0.07, h * 0.62, skin,
               r=w * 0.07, outline=edge, width=3)
    # the thumb along the palm
    c.rect(w * 0.1, h * 0.56, w * 0.38, h * 0.7, skin, r=w * 0.07, outline=edge, width=3)
    # the pointing finger
    c.rect(w * 0.28, h * 0.04, w * 0.45, h * 0.6, skin, r=w * 0.085, outline=edge, width=4)
    c.rect(w * 0.24, h * 0.46, w * 0.84, h * 0.86, skin, r=w * 0.16, outline=None)
    c.rect(w * 0.31, h * 0.08, w * 0.36, h * 0.22, (255, 240, 225), r=w * 0.025, outline=None)
    img = c.result()
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    shadow.paste((0, 0, 0, 60), (0, 0), img.getchannel("A").point(lambda a: a))
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.alpha_composite(shadow, (3, 4))
    out.alpha_composite(img)
    return out


def call_glow(d=280):
    """The warm halo behind the passenger who calls: a golden disc that fades out, with a
    brighter rim, strong enough to show on the day cabin's pale seats and at night."""
    import numpy as np
    from PIL import Image
    y, x = np.mgrid[0:d, 0:d] + 0.5
    r = np.hypot(x - d / 2, y - d / 2) / (d / 2)
    body = np.clip(1 - r, 0, 1) ** 0.8 * 0.75
    rim = np.exp(-((r - 0.78) / 0.07) ** 2) * 0.5
    alpha = np.clip(body + rim, 0, 1) * (r < 1)
    rgb = np.empty((d, d, 3))
    rgb[..., 0], rgb[..., 1], rgb[..., 2] = 255, 214 + 30 * (1 - r.clip(0, 1)), 90 + 110 * (1 - r.clip(0, 1))
    out = np.dstack([rgb, alpha * 255]).round().clip(0, 255).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def round_button(d, fill, glyph, pressed=False):
    """A round button with a drawn glyph: close, home, gear, play."""
    c = Canvas(d, d)
    depth = 3 if pressed else 6
    c.circle(d / 2, d / 2 + 2, d / 2 - 3, shade(fill, -0.3), width=3)
    c.circle(d / 2, d / 2 - depth / 2, d / 2 - 3 - depth / 2, fill, width=3)
    cx, cy, s = d / 2, d / 2 - depth / 2, d / 2 - 3
    white = (255, 255, 255)
    if glyph == "close":
        for a in (45, 135):
            r = math.radians(a)
            c.line([(cx - math.cos(r) * s * 0.45, cy - math.sin(r) * s * 0.45),
                    (cx + math.cos(r) * s * 0.45, cy + math.sin(r) * s * 0.45)], white, s * 0.22)
    elif glyph == "home":
        c.poly([(cx, cy - s * 0.55), (cx + s * 0.6, cy), (cx - s * 0.6, cy)], white, outline=None)
        c.rect(cx - s * 0.4, cy - s * 0.05, cx + s * 0.4, cy + s * 0.5, white, r=s * 0.08, outline=None)
        c.rect(cx - s * 0.12, cy + s * 0.15, cx + s * 0.12, cy + s * 0.5, fill, r=s * 0.05, outline=None)
    elif glyph == "gear":
        for i in range(8):
            a = math.radians(i * 45)
            c.circle(cx + math.cos(a) * s * 0.45, cy + math.sin(a) * s * 0.45, s * 0.15, white, outline=None)
        c.circle(cx, cy, s * 0.45, white, outline=None)
        c.circle(cx, cy, s * 0.18, fill, outline=None)
    return c.result()


def icon_wifi(d=150):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (120, 190, 255), width=4)
    cx, cy = d / 2, d * 0.68
    for k in (0.52, 0.36, 0.2):
        c.arc(cx, cy, d * k, d * k, 225, 315, (255, 255, 255), d * 0.07)
    c.circle(cx, cy, d * 0.06, (255, 255, 255), outline=None)
    c.line([(d * 0.24, d * 0.24), (d * 0.76, d * 0.76)], (240, 90, 90), d * 0.06)
    return c.result()


def icon_maintenance(d=150):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (255, 200, 90), width=4)
    cx, cy = d / 2, d / 2
    c.line([(cx - d * 0.22, cy + d * 0.22), (cx + d * 0.14, cy - d * 0.14)], (120, 110, 120), d * 0.1)
    c.circle(cx + d * 0.17, cy - d * 0.17, d * 0.13, (120, 110, 120), outline=None)
    c.circle(cx + d * 0.22, cy - d * 0.22, d * 0.07, (255, 200, 90), outline=None)
    return c.result()


def icon_language(code, d=150):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (150, 210, 255), width=4)
    c.ellipse(d / 2, d / 2, d * 0.2, d / 2 - 8, None, outline=(255, 255, 255), width=3)
    c.line([(8, d / 2), (d - 8, d / 2)], (255, 255, 255), 3)
    c.rect(d * 0.2, d * 0.3, d * 0.8, d * 0.7, (255, 255, 255), r=d * 0.12, outline=(90, 150, 220), width=3)
    c.text(d / 2, d / 2 + 2, "가" if code == "kr" else "A", d * 0.3, (60, 110, 200))
    return c.result()


def icon_privacy(d=150):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (170, 220, 150), width=4)
    c.poly([(d / 2, d * 0.2), (d * 0.76, d * 0.3), (d * 0.72, d * 0.62), (d / 2, d * 0.82),
            (d * 0.28, d * 0.62), (d * 0.24, d * 0.3)], (255, 255, 255), outline=(90, 150, 90), width=3)
    c.line([(d * 0.38, d * 0.5), (d * 0.47, d * 0.6), (d * 0.64, d * 0.4)], (90, 170, 90), d * 0.06)
    return c.result()


def check(selected, d=40):
    c = Canvas(d, d)
    if selected:
        c.line([(d * 0.2, d * 0.5), (d * 0.42, d * 0.75), (d * 0.85, d * 0.18)], (240, 90, 90), d * 0.14)
    else:
        c.rect(3, 3, d - 3, d - 3, (255, 255, 255), r=8, outline=(200, 160, 110), width=3)
    return c.result()


def form(w, h, selected):
    c = Canvas(w, h)
    if selected:
        c.rect(2, 2, w - 2, h - 2, (255, 226, 150), r=h / 2 - 2, outline=(255, 180, 80), width=3)
    else:
        c.rect(2, 2, w - 2, h - 2, None, r=h / 2 - 2, outline=(220, 190, 150), width=3)
    return c.result()


def item_slot(d=66):
    """An empty card slot: a deep plum well with a white rim and star, so it stands out on a
    pale day sky and the cream cabin as well as at night. Opaque: the sun or a cloud behind it
    would muddy it."""
    c = Canvas(d, d)
    c.rect(3, 3, d - 3, d - 3, (84, 72, 150), r=14, outline=(255, 255, 255), width=4)
    c.rect(10, 10, d - 10, d - 10, None, r=9, outline=(255, 255, 255, 120), width=2)
    c.star(d / 2, d / 2 + 1, d * 0.2, d * 0.09, (255, 255, 255, 220), outline=None)
    return c.result()


def loading(frame, d=96):
    c = Canvas(d, d)
    for i in range(3):
        lit = i == frame
        col = (255, 200, 80) if lit else (255, 255, 255, 180)
        c.circle(d * (0.22 + i * 0.28), d / 2 + (-8 if lit else 0), d * (0.12 if lit else 0.09), col,
                 outline=(200, 140, 50) if lit else None, width=2)
    return c.result()


def light_rays(d=600, col=(255, 226, 120)):
    """The burst behind a new card: sixteen warm rays, each a soft tapering beam that is
    brightest at the centre and fades to nothing before the picture's edge, over a round glow,
    so that on a pale sky it reads as light and never as flat pale panels."""
    import numpy as np
    from PIL import Image
    y, x = np.mgrid[0:d, 0:d] + 0.5
    dx, dy = x - d / 2, y - d / 2
    r = np.hypot(dx, dy) / (d / 2)
    angle = np.arctan2(dy, dx)
    beam = np.cos(angle * 16) * 0.5 + 0.5         # 16 rays: one per 22.5 degrees
    beam = beam ** 2                                 # tapering, with soft sides
    # Still bright where they come out from under the card (about 0.7 of the radius), gone
    # at the edge.
    along = np.clip((0.95 - r) / 0.45, 0, 1) ** 0.8
    glow = np.exp(-(r / 0.5) ** 2)
    alpha = np.clip(beam * along + glow * 0.8, 0, 1)
    warm = np.clip(1 - r * 1.2, 0, 1)                # whiter near the middle
    rgb = np.empty((d, d, 3))
    for k, v in enumerate(col):
        rgb[..., k] = v + (255 - v) * warm
    out = np.dstack([rgb, alpha * 255]).round().clip(0, 255).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def _glow_star(d, glow, blur, star, inner, points, edge):
    c = Canvas(d, d)
    g = c.layer()
    # three blur radii of falloff must fit inside the picture, or the glow ends in a square
    g.circle(d / 2, d / 2, d / 2 - 3 * blur - 1, glow, outline=None)
    c.merge(g, blur=blur)
    c.star(d / 2, d / 2, d * 0.46, d * inner, star, points=points, outline=edge, width=3)
    return c.result()


def twinkle(d=48):
    """A thin four-point glint (the twinkle field)."""
    return _glow_star(d, (255, 255, 200, 160), 4, (255, 255, 230), 0.1, 4, None)


def blingbling(d=80):
    """A fat golden star (the sparkle burst)."""
    return _glow_star(d, (255, 230, 120, 180), 5, (255, 226, 80), 0.16, 5, (255, 255, 255))


def toast_background(d=150):
    """Nine-slice panel: corners and edges in the outer thirds, a flat centre."""
    c = Canvas(d, d)
    c.rect(3, 3, d - 3, d - 3, (255, 190, 90), r=40, width=3)
    c.rect(13, 13, d - 13, d - 13, CREAM, r=30, outline=None)
    return c.result()

