"""Passengers as layered drawings for skeletons: children and grown-ups for the house buses
(green, blue), round fluffy friends for the guest buses (red, yellow).

figure() returns full-size layers (all W x H, y down) keyed by part, plus the origin the
skeleton uses: the feet for standing figures, the middle of the body for seated ones.
"""
import random

from .canvas import Canvas, shade
from .palette import HAIR, PASTELS, SKIN

HEADROOM = 50          # above the tallest head, for an umbrella held over it
W, H = 220, 280 + HEADROOM


def _look(seed, guest):
    r = random.Random(seed * 7919 + (1 if guest else 0))
    return dict(
        skin=r.choice(SKIN), hair=r.choice(HAIR), shirt=PASTELS[seed % len(PASTELS)],
        pants=r.choice([(90, 110, 170), (120, 90, 70), (80, 80, 96), (230, 120, 140)]),
        fur=PASTELS[(seed * 3 + 1) % len(PASTELS)], ears=r.choice(["bear", "bunny", "cat"]),
        tall=r.choice([0, 10, 20]), hair_style=r.choice(["short", "bun", "pony", "cap"]))


def figure(seed, guest=False, seated=False, snow=False, zoom=1.0):
    """zoom draws the same figure larger (the origin and pivots scale with it)."""
    look = _look(seed, guest)
    ox, oy = W / 2, (H - 10) if not seated else 200
    layers = {}
    ink = (40, 30, 40)

    def new():
        return Canvas(W, H, zoom=zoom)

    # legs / seat part
    legs = new()
    if not seated:
        col = look["pants"] if not guest else shade(look["fur"], -0.1)
        for sx in (-1, 1):
            legs.rect(ox + sx * 18 - 13, oy - 70, ox + sx * 18 + 13, oy - 8, col, r=12)
            legs.ellipse(ox + sx * 20, oy - 8, 20, 10, (80, 60, 60))
    else:
        col = look["pants"] if not guest else shade(look["fur"], -0.1)
        for sx in (-1, 1):
            legs.rect(ox + sx * 22 - 15, oy - 10, ox + sx * 22 + 15, oy + 32, col, r=13)
            legs.ellipse(ox + sx * 24, oy + 36, 20, 10, (80, 60, 60))
    layers["legs"] = legs

    torso = new()
    top = oy - 150 if not seated else oy - 80
    if guest:
        torso.ellipse(ox, top + 50, 62, 62, look["fur"], width=4)
        torso.ellipse(ox, top + 62, 36, 34, shade(look["fur"], 0.55), outline=None)
    else:
        torso.rect(ox - 44, top + 6, ox + 44, top + 90, look["shirt"], r=26, width=4)
        torso.rect(ox - 44, top + 70, ox + 44, top + 90, shade(look["shirt"], -0.15), r=10, outline=None)
    if snow:
        torso.rect(ox - 46, top + 2, ox + 46, top + 22, (230, 60, 70), r=10)
        torso.rect(ox + 14, top + 14, ox + 34, top + 56, (230, 60, 70), r=8)
    layers["torso"] = torso

    head_y = top - 30 - look["tall"] // 2
    head = new()
    if guest:
        f = look["fur"]
        if look["ears"] == "bunny":
            for sx in (-1, 1):
                head.ellipse(ox + sx * 22, head_y - 62, 13, 34, f, width=4)
                head.ellipse(ox + sx * 22, head_y - 60, 6, 24, (255, 190, 200), outline=None)
        elif look["ears"] == "cat":
            for sx in (-1, 1):
                head.poly([(ox + sx * 14, head_y - 38), (ox + sx * 46, head_y - 70), (ox + sx * 48, head_y - 20)], f,
                          width=4)
        else:
            for sx in (-1, 1):
                head.circle(ox + sx * 38, head_y - 36, 17, f, width=4)
        head.ellipse(ox, head_y, 54, 48, f, width=4)
        head.ellipse(ox, head_y + 16, 24, 16, shade(f, 0.6), outline=None)
    else:
        hair = look["hair"]
        if look["hair_style"] == "bun":
            head.circle(ox, head_y - 50, 18, hair, width=3)
        if look["hair_style"] == "pony":
            head.ellipse(ox + 46, head_y + 4, 14, 26, hair, width=3)
        head.ellipse(ox, head_y, 46, 46, look["skin"], width=4)
        head.pie(ox, head_y - 4, 47, 44, 180, 360, hair, outline="auto", width=4)
        if look["hair_style"] == "cap":
            head.rect(ox - 48, head_y - 24, ox + 60, head_y - 10, shade(look["shirt"], -0.25), r=6)
    if snow:
        head.pie(ox, head_y - 14, 50, 44, 180, 360, (90, 140, 230), outline="auto", width=4)
        head.circle(ox, head_y - 60, 12, (255, 255, 255), width=3)
    head.ellipse(ox - 30, head_y + 14, 10, 6, (255, 140, 150, 170), outline=None)
    head.ellipse(ox + 30, head_y + 14, 10, 6, (255, 140, 150, 170), outline=None)
    layers["head"] = head

    for state in ("open", "closed"):
        e = new()
        for sx in (-1, 1):
            if state == "open":
                e.ellipse(ox + sx * 17, head_y + 2, 7, 9, ink, outline=None)
                e.circle(ox + sx * 17 - 2, head_y - 1, 2.5, (255, 255, 255), outline=None)
            else:
                e.arc(ox + sx * 17, head_y, 9, 6, 20, 160, ink, 4)
        layers["eyes_" + state] = e
    for state in ("smile", "call"):
        m = new()
        if state == "smile":
            m.arc(ox, head_y + 16, 14, 10, 20, 160, ink, 4)
        else:
            # calling out with a big open smile (a round "O" reads as fright)
            m.pie(ox, head_y + 17, 15, 14, 0, 180, (170, 50, 60), outline=ink, width=3)
            m.ellipse(ox, head_y + 26, 7, 4, (255, 130, 140), outline=None)
        layers["mouth_" + state] = m

    arm_col = look["shirt"] if not guest else look["fur"]
    hand = look["skin"] if not guest else shade(look["fur"], 0.3)
    shoulders = {}
    for side, sx in (("arm_l", -1), ("arm_r", 1)):
        a = new()
        sxp = ox + sx * (44 if not guest else 52)
        sy = top + 22
        a.rect(sxp - 12, sy - 6, sxp + 12, sy + 56, arm_col, r=12)
        a.circle(sxp, sy + 60, 11, hand)
        layers[side] = a
        shoulders[side] = (sxp - ox, oy - sy)
    u = new()
    # held over the head, the whole canopy inside the figure's box (or its picture is cut off)
    ux, rim = ox + 50, head_y - 50
    u.line([(ux, rim - 40), (ux, top + 60)], (90, 70, 60), 5)
    u.arc(ux + 8, top + 60, 8, 8, 0, 180, (90, 70, 60), 5)
    canopy = (255, 120, 150) if seed % 2 else (120, 190, 255)
    u.pie(ux, rim, 58, 44, 180, 360, canopy, width=4)
    for k in (-1, 0, 1):
        u.arc(ux + k * 38, rim, 19, 8, 0, 180, shade(canopy, -0.3), 3)
    u.circle(ux, rim - 48, 5, shade(canopy, -0.3), outline=None)
    layers["umbrella"] = u
    layers = {k: v.result() for k, v in layers.items()}
    if seated:
        # Seated figures hang from the chest, so seat rows hide their laps and the back row's
        # caps stay under the card slots at the top of the screen.
        oy -= 92
        shoulders = {k: (x, y - 92) for k, (x, y) in shoulders.items()}
    shoulders = {k: (x * zoom, y * zoom) for k, (x, y) in shoulders.items()}
    return layers, (ox * zoom, oy * zoom), shoulders, (0, (oy - head_y) * zoom)


def picture(seed, guest=False, seated=False, snow=False, mood="smile", umbrella=False):
    """The figure flattened, for cards and cover pictures."""
    layers, origin, _, _ = figure(seed, guest, seated, snow)
    order = ["legs", "arm_l", "arm_r", "torso", "head", "eyes_open", "mouth_" + mood]
    if umbrella:
        order.append("umbrella")
    img = layers["legs"].copy()
    for k in order[1:]:
        img.alpha_composite(layers[k])
    return img
