"""The wordless notice for a phone held upright: the phone standing, a curved arrow turning
it, and the phone lying on its side with the bus filling its screen."""
import math

from gen import bus
from gen.canvas import Canvas

SIZE = (560, 860)  # upright, as the windows it is shown in
INK = (70, 80, 110)
BODY = (60, 66, 90)
SCREEN = (170, 220, 255)
ARROW = (255, 170, 60)


def _phone(c, cx, cy, w, h, bus_img, bus_w):
    c.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, BODY, r=min(w, h) * 0.16, outline=INK, width=5)
    m = min(w, h) * 0.09
    c.rect(cx - w / 2 + m, cy - h / 2 + m, cx + w / 2 - m, cy + h / 2 - m, SCREEN, r=min(w, h) * 0.06,
           outline=None)
    c.paste(bus_img, cx - bus_w / 2, cy - bus_w / 2, scale=bus_w / bus_img.width)


def picture():
    c = Canvas(*SIZE, ss=2)
    c.rect(8, 8, SIZE[0] - 8, SIZE[1] - 8, (255, 248, 230), r=60, outline=(240, 200, 150), width=8)
    yellow = bus.picture(3)
    # Standing at the top, lying on its side below, the bus filling its screen.
    _phone(c, 230, 215, 170, 300, yellow, 110)
    _phone(c, 280, 655, 340, 190, yellow, 170)
    # A clockwise quarter-turn arrow down the right, from the standing phone to the lying one.
    cx, cy, r = 330, 400, 170
    c.arc(cx, cy, r * 0.8, r, -75, 40, ARROW, width=24)
    end = math.radians(40)
    ex, ey = cx + r * 0.8 * math.cos(end), cy + r * math.sin(end)
    tx, ty = -r * 0.8 * math.sin(end), r * math.cos(end)  # along the turn
    n = math.hypot(tx, ty)
    tx, ty = tx / n, ty / n
    c.poly([(ex + tx * 46, ey + ty * 46), (ex - ty * 32, ey + tx * 32), (ex + ty * 32, ey - tx * 32)], ARROW,
           outline=None)
    return c.result()
