"""The four bus characters, seen from the front, as separable parts.

Parts are drawn in a 400 x 400 box (y down): body, eyes, mouth and wheels, so skeletons can
move them one by one and full pictures can compose them. Each bus has its own face: red grins
under bushy arched brows, green winks, blue smiles gently with lashes, yellow is amazed.
"""
from .canvas import Canvas, shade
from .palette import BUSES, WINDOW

SIZE = 400
EYES_BOX = (260, 120)      # centred at (200, 150)
EYES_AT = (200, 150)
MOUTH_BOX = (170, 90)      # centred at (200, 292)
MOUTH_AT = (200, 292)
WHEEL_BOX = (96, 60)
WHEELS_AT = ((104, 362), (296, 362))


def body(idx, zoom=1.0):
    b = BUSES[idx]
    col, trim = b["body"], b["trim"]
    c = Canvas(SIZE, SIZE, zoom=zoom)
    # mirrors: little arms like ears
    for sx in (1, -1):
        x = 200 + sx * 172
        c.line([(200 + sx * 150, 150), (x, 120), (x, 150)], shade(col, -0.45), 7)
        c.rect(x - 12, 136, x + 12, 176, shade(col, -0.2), r=9)
    c.rect(40, 58, 360, 352, col, r=64, width=4)
    c.rect(120, 26, 280, 70, trim, r=18, width=4)
    # the sign over the windscreen carries a star, not a word: one picture serves both languages
    c.star(200, 49, 16, 7, (255, 255, 255), outline=shade(col, -0.35), width=2.5)
    c.rect(64, 92, 336, 212, WINDOW, r=38, width=4)
    c.poly([(92, 196), (150, 104), (178, 104), (120, 196)], (235, 250, 255, 150), outline=None)
    c.rect(52, 224, 348, 238, shade(col, 0.35), r=7, outline=None)
    for sx in (1, -1):
        c.circle(200 + sx * 112, 282, 27, trim, width=4)
        c.circle(200 + sx * 112 - 8, 274, 8, (255, 255, 255, 210), outline=None)
        c.ellipse(200 + sx * 66, 252, 20, 11, (255, 175, 185), outline=None)
    c.rect(50, 324, 350, 354, shade(col, -0.3), r=15, width=3)
    return c.result()


def wheel(zoom=1.0):
    c = Canvas(*WHEEL_BOX, zoom=zoom)
    c.ellipse(48, 30, 44, 26, (58, 58, 70), width=3)
    c.ellipse(48, 30, 20, 12, (190, 190, 205), width=2)
    return c.result()


def eyes(idx, state="open", zoom=1.0):
    """state: open, closed (a blink) or happy (both squeezed)."""
    b = BUSES[idx]
    c = Canvas(*EYES_BOX, zoom=zoom)
    ink = (40, 30, 40)
    face = b["face"]
    for n, cx in enumerate((72, 188)):
        cy = 64
        shut = state == "closed" or state == "happy" or (face == "wink" and n == 1 and state == "open")
        if shut:
            if state == "closed":
                c.arc(cx, cy - 4, 28, 18, 20, 160, ink, 7)
            else:
                c.arc(cx, cy + 14, 28, 24, 200, 340, ink, 7)
            continue
        ry = 40 if face == "wow" else 34
        c.ellipse(cx, cy, 30, ry, (255, 255, 255), outline=ink, width=4)
        look = 6 if face == "gentle" else 0
        c.circle(cx + look, cy + 6, 17 if face != "wow" else 20, ink, outline=None)
        c.circle(cx + look - 6, cy - 2, 6, (255, 255, 255), outline=None)
        c.circle(cx + look + 6, cy + 13, 3, (255, 255, 255), outline=None)
        if face == "gentle":
            for k in (-1, 0, 1):
                c.line([(cx + k * 14, cy - ry + 2), (cx + k * 18, cy - ry - 10)], ink, 4)
        if face == "wow":
            c.star(cx + look + 9, cy - 10, 7, 3, (255, 255, 255), outline=None)
    if face == "grin":
        # bushy brows arched up: cheeky, never cross (brows slanting inward read as anger)
        for cx in (72, 188):
            c.arc(cx, 26, 30, 12, 200, 340, (90, 50, 30), 9)
    return c.result()


def mouth(idx, state="smile", zoom=1.0):
    """state: smile (the bus's own), open (a cheer) or o (a little surprise)."""
    face = BUSES[idx]["face"]
    c = Canvas(*MOUTH_BOX, zoom=zoom)
    ink = (60, 24, 30)
    if state == "o" or (state == "smile" and face == "wow"):
        c.ellipse(85, 45, 20, 24, (150, 40, 50), outline=ink, width=4)
        c.ellipse(85, 56, 12, 9, (255, 120, 130), outline=None)
    elif state == "open" or face in ("grin", "wink"):
        c.pie(85, 20, 62, 58, 0, 180, (150, 40, 50), outline=ink, width=4)
        c.rect(35, 20, 135, 34, (255, 255, 255), r=4, outline=None)
        c.ellipse(85, 62, 26, 13, (255, 120, 130), outline=None)
    else:
        c.arc(85, 18, 50, 40, 20, 160, ink, 7)
    return c.result()


def picture(idx, eye="open", mouth_state="smile"):
    """The whole bus, composed from its parts (400 x 400)."""
    c = Canvas(SIZE, SIZE, ss=1)
    w = wheel()
    for x, y in WHEELS_AT:
        c.img.alpha_composite(w, (x - WHEEL_BOX[0] // 2, y - WHEEL_BOX[1] // 2))
    c.img.alpha_composite(body(idx))
    e = eyes(idx, eye)
    c.img.alpha_composite(e, (EYES_AT[0] - EYES_BOX[0] // 2, EYES_AT[1] - EYES_BOX[1] // 2))
    m = mouth(idx, mouth_state)
    c.img.alpha_composite(m, (MOUTH_AT[0] - MOUTH_BOX[0] // 2, MOUTH_AT[1] - MOUTH_BOX[1] // 2))
    return c.img
