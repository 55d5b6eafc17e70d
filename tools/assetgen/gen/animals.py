"""Road animals as layered side views: a duck and a sheep for the yard, a puppy and a kitten for
the city (letters a to d). Layers are full size (W x H, y down), origin at the feet.
"""
from .canvas import Canvas, shade

W, H = 240, 220
KINDS = {"a": "duck", "b": "sheep", "c": "puppy", "d": "kitten"}


def figure(letter):
    kind = KINDS[letter]
    ox, oy = W / 2, H - 8
    ink = (40, 30, 40)
    L = {k: Canvas(W, H) for k in ("leg_back", "leg_front", "body", "head", "tail")}
    body_col = {"duck": (255, 226, 90), "sheep": (250, 250, 245), "puppy": (214, 160, 110),
                "kitten": (255, 170, 90)}[kind]
    by = oy - 70
    # legs pivot at the body's underside
    for name, lx in (("leg_back", ox - 36), ("leg_front", ox + 30)):
        c = L[name]
        if kind == "duck":
            c.line([(lx, by + 20), (lx, oy - 6)], (250, 150, 40), 7)
            c.ellipse(lx + 10, oy - 5, 16, 6, (250, 150, 40))
        else:
            col = (70, 60, 60) if kind == "sheep" else shade(body_col, -0.12)
            c.rect(lx - 10, by + 10, lx + 10, oy - 2, col, r=9)
            c.rect(lx + 12 - 22, oy - 12, lx + 12, oy, shade(col, -0.3), r=5, outline=None)
    b = L["body"]
    if kind == "sheep":
        for dx, dy in ((-40, 0), (-10, -18), (22, -12), (40, 4), (10, 16), (-26, 16)):
            b.circle(ox + dx, by + dy, 30, body_col, width=3)
        b.ellipse(ox, by, 50, 28, body_col, outline=None)
    else:
        b.ellipse(ox, by, 64, 40, body_col, width=4)
        if kind == "duck":
            b.ellipse(ox - 6, by - 4, 32, 18, shade(body_col, -0.1), width=3)
        if kind == "puppy":
            b.ellipse(ox - 20, by - 8, 18, 14, shade(body_col, -0.25), outline=None)
    t = L["tail"]
    tx, ty = ox - 60, by - 10
    if kind == "duck":
        t.poly([(tx + 6, ty), (tx - 22, ty - 22), (tx - 10, ty + 10)], body_col, width=3)
    elif kind == "sheep":
        t.circle(tx + 2, ty + 4, 12, body_col, width=3)
    else:
        t.line([(tx + 8, ty + 6), (tx - 12, ty - 12), (tx - 16, ty - 34)], shade(body_col, -0.05), 12)
    h = L["head"]
    hx, hy = ox + 56, by - 46
    if kind == "duck":
        h.circle(hx, hy, 30, body_col, width=4)
        h.poly([(hx + 22, hy - 2), (hx + 56, hy + 6), (hx + 22, hy + 14)], (250, 150, 40), width=3)
    elif kind == "sheep":
        for dx in (-22, 0, 22):
            h.circle(hx + dx * 0.8, hy - 26, 14, body_col, width=3)
        h.ellipse(hx + 6, hy, 28, 32, (90, 80, 80), width=3)
        h.ellipse(hx - 22, hy - 8, 16, 8, (90, 80, 80), width=3)
    else:
        h.circle(hx, hy, 34, body_col, width=4)
        if kind == "puppy":
            h.ellipse(hx - 26, hy + 4, 12, 26, shade(body_col, -0.3), width=3)
            h.ellipse(hx + 26, hy + 8, 14, 10, shade(body_col, 0.5), outline=None)
            h.circle(hx + 36, hy + 4, 6, ink, outline=None)
        else:
            for dx in (-20, 16):
                h.poly([(hx + dx - 10, hy - 24), (hx + dx + 2, hy - 54), (hx + dx + 14, hy - 22)], body_col,
                       width=3)
            h.circle(hx + 30, hy + 8, 4, (255, 120, 140), outline=None)
            for dy in (6, 14):
                h.line([(hx + 34, hy + dy), (hx + 58, hy + dy - 4)], ink, 2)
    eye_dx = 10 if kind != "sheep" else 14
    h.circle(hx + eye_dx, hy - 6, 6, ink, outline=None)
    h.circle(hx + eye_dx - 2, hy - 8, 2, (255, 255, 255), outline=None)
    h.ellipse(hx + eye_dx - 4, hy + 12, 8, 5, (255, 140, 150, 170), outline=None)
    layers = {k: v.result() for k, v in L.items()}
    pivots = {"leg_back": (ox - 36 - ox, oy - (by + 14)), "leg_front": (ox + 30 - ox, oy - (by + 14)),
              "head": (hx - 30 - ox, oy - (hy + 20)), "tail": (tx + 8 - ox, oy - ty)}
    return layers, (ox, oy), pivots
