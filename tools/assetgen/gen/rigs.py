"""Every skeleton of the game: bones, region attachments and the named animations it plays.

Each builder returns a spine.Skeleton; the folder modules only choose paths. Origins: buses,
the menu group, dashboard objects and weather overlays are centred on their origin; standing
figures and animals stand on it; seated figures sit on it.
"""
import math

from PIL import Image

from . import animals, bus, people, scenery
from .canvas import Canvas, shade
from .spine import EASE, Skeleton

BLINK = [(0, "eyes"), (1.5, "eyes_closed"), (1.62, "eyes"), (2.4, "eyes")]


def _bus_parts(sk, idx, prefix, zoom, parent, x=0.0, y=0.0):
    """One bus as bones prefix+body/eyes/mouth/wheels under parent; returns the body bone."""
    k = zoom
    bb = sk.bone(prefix + "body", parent, x, y)
    eb = sk.bone(prefix + "eyes", bb, (bus.EYES_AT[0] - 200) * k, (200 - bus.EYES_AT[1]) * k)
    mb = sk.bone(prefix + "mouth", bb, (bus.MOUTH_AT[0] - 200) * k, (200 - bus.MOUTH_AT[1]) * k)
    wheels = []
    for n, (wx, wy) in enumerate(bus.WHEELS_AT):
        wb = sk.bone("%swheel%d" % (prefix, n), parent, x + (wx - 200) * k, y + (200 - wy) * k)
        sk.slot(wb, wb, "wheel")
        sk.region(wb, "wheel", bus.wheel(zoom))
        wheels.append(wb)
    sk.slot(prefix + "body", bb, prefix + "body")
    sk.region(prefix + "body", prefix + "body", bus.body(idx, zoom))
    sk.slot(prefix + "eyes", eb, prefix + "eyes")
    for state, key in (("open", "eyes"), ("closed", "eyes_closed"), ("happy", "eyes_happy")):
        sk.region(prefix + "eyes", prefix + key, bus.eyes(idx, state, zoom))
    sk.slot(prefix + "mouth", mb, prefix + "mouth")
    for state, key in (("smile", "mouth"), ("open", "mouth_open")):
        sk.region(prefix + "mouth", prefix + key, bus.mouth(idx, state, zoom))
    return bb, wheels


def select_bus(idx):
    """A big bus for the selection: 1 idle, 2 chosen (cheering), 3 driving off."""
    sk = Skeleton()
    top = sk.bone("bus", "root")
    bb, wheels = _bus_parts(sk, idx, "", 1.5, top)
    a = sk.anim("1")
    a.translate(top, [(0, 0, 0), (0.6, 0, 10), (1.2, 0, 0), (1.8, 0, 10), (2.4, 0, 0)])
    a.attach("eyes", [(t, n) for t, n in BLINK])
    a.attach("mouth", [(0, "mouth")])
    a = sk.anim("2")
    a.translate(top, [(0, 0, 0), (0.15, 0, 40), (0.3, 0, 0), (0.45, 0, 40), (0.6, 0, 0)])
    a.scale(top, [(0, 1, 1), (0.3, 1.08, 0.92), (0.6, 1, 1)])
    a.rotate(top, [(0, 0), (0.15, 4), (0.45, -4), (0.6, 0)])
    a.attach("eyes", [(0, "eyes_happy")])
    a.attach("mouth", [(0, "mouth_open")])
    a = sk.anim("3")
    a.rotate(top, [(0, 0), (0.25, -3), (0.5, 0)])
    a.translate(top, [(0, 0, 0), (0.25, 0, 6), (0.5, 0, 0)])
    for w in wheels:
        a.scale(w, [(0, 1, 1), (0.125, 1, 0.8), (0.25, 1, 1), (0.375, 1, 0.8), (0.5, 1, 1)])
    a.attach("eyes", [(0, "eyes")])
    a.attach("mouth", [(0, "mouth_open")])
    return sk


def highlight():
    """The glow behind the chosen bus ("4"). The glow sits at (114, -93); an invisible twin at
    (-114, 93) centres the bounds on the origin, so the glow lands behind the bus whether the
    node places the skeleton by its origin or by the centre of its bounds."""
    sk = Skeleton()
    g = sk.bone("glow", "root", 114, -93)
    # A hollow halo: the highlight is drawn over the bus, which must stay in sight.
    c = Canvas(320, 320, ss=2)
    glow = c.layer()
    glow.circle(160, 160, 128, (255, 236, 120, 230), outline=None)
    c.merge(glow, blur=10)
    hole = Canvas(320, 320, ss=2)
    hole.circle(160, 160, 110, (0, 0, 0, 255), outline=None)
    hole_mask = hole.result().getchannel("A")
    img = c.result()
    alpha = Image.composite(Image.new("L", img.size, 0), img.getchannel("A"), hole_mask)
    img.putalpha(alpha)
    rays = Canvas(320, 320, ss=2)
    for i in range(8):
        ang = math.radians(i * 45)
        rays.star(160 + math.cos(ang) * 140, 160 + math.sin(ang) * 140, 16, 6, (255, 255, 255), points=4,
                  outline=None)
    img.alpha_composite(rays.result())
    sk.slot("glow", g, "glow", additive=True)
    sk.region("glow", "glow", img)
    t = sk.bone("balance", "root", -114, 93)
    sk.slot("balance", t, "balance")
    sk.region("balance", "balance", Image.new("RGBA", (4, 4)), sx=75, sy=75)
    a = sk.anim("4")
    a.rotate(g, [(0, 0, None), (1, -120, None), (2, -240, None), (3, -360, None)])
    a.scale(g, [(0, 0.9, 0.9), (0.75, 1.1, 1.1), (1.5, 0.9, 0.9), (2.25, 1.1, 1.1), (3, 0.9, 0.9)])
    a.color("glow", [(0, "FFFFFFFF"), (0.75, "FFFFFFB0"), (1.5, "FFFFFFFF"), (2.25, "FFFFFFB0"),
                     (3, "FFFFFFFF")], curve=EASE)
    return sk


def menu_buses():
    """The four buses side by side on the main menu, bobbing in a wave ("1")."""
    sk = Skeleton()
    a = sk.anim("1")
    for idx in range(4):
        top = sk.bone("bus%d" % idx, "root", -330 + idx * 220, 0)
        _bus_parts(sk, idx, "b%d_" % idx, 0.5, top)
        ph = idx * 0.25
        keys = [(0, 0, 0)]
        for t, yv in ((ph + 0.25, 14), (ph + 0.5, 0)):
            keys.append((t, 0, yv))
        keys.append((2, 0, 0))
        a.translate(top, keys)
        a.rotate(top, [(0, 0), (ph + 0.25, 3 if idx % 2 else -3), (ph + 0.5, 0), (2, 0)])
        blink = 0.4 + idx * 0.4
        a.attach("b%d_eyes" % idx, [(0, "b%d_eyes" % idx), (blink, "b%d_eyes_closed" % idx),
                                   (blink + 0.12, "b%d_eyes" % idx)])
    return sk


# -- dashboard -------------------------------------------------------------------------------

def _box(w, h, col, r=18):
    c = Canvas(w, h)
    c.rect(3, 3, w - 3, h - 3, col, r=r, width=4)
    return c


def radio(bus_col):
    """Radio: 1 playing (notes rise, speaker thumps), 2 idle (dial light breathes)."""
    sk = Skeleton()
    body = sk.bone("body", "root")
    c = _box(170, 100, shade(bus_col, -0.25))
    c.rect(16, 18, 92, 84, (70, 60, 70), r=14, width=3)
    for i in range(4):
        c.line([(24, 30 + i * 14), (84, 30 + i * 14)], (110, 100, 110), 4)
    c.rect(104, 20, 156, 48, (255, 240, 180), r=8, width=3)
    c.circle(118, 70, 12, (255, 200, 90))
    c.circle(144, 70, 12, (255, 200, 90))
    sk.slot("body", body, "body")
    sk.region("body", "body", c.result())
    sp = sk.bone("speaker", body, -31, -1)
    d = Canvas(56, 56)
    d.circle(28, 28, 24, (120, 110, 120), width=3)
    d.circle(28, 28, 10, (60, 50, 60), outline=None)
    sk.slot("speaker", sp, "speaker")
    sk.region("speaker", "speaker", d.result())
    lamp = sk.bone("lamp", body, 45, 16)
    e = Canvas(44, 20)
    e.rect(2, 2, 42, 18, (255, 120, 90), r=6, outline=None)
    sk.slot("lamp", lamp, "lamp", color="FFFFFF60")
    sk.region("lamp", "lamp", e.result())
    notes = []
    for n in range(3):
        nb = sk.bone("note%d" % n, body, -30 + n * 30, 60)
        m = Canvas(36, 44)
        col = [(255, 110, 130), (90, 170, 240), (255, 200, 60)][n]
        m.ellipse(12, 34, 10, 8, col, width=2)
        m.line([(21, 34), (21, 6), (32, 12)], shade(col, -0.3), 4)
        sk.slot("note%d" % n, nb, None)
        sk.region("note%d" % n, "note%d" % n, m.result())
        notes.append(nb)
    a = sk.anim("1")
    a.scale(sp, [(0, 1, 1), (0.25, 1.2, 1.2), (0.5, 1, 1), (0.75, 1.2, 1.2), (1, 1, 1)])
    a.color("lamp", [(0, "FFFFFFFF"), (1, "FFFFFFFF")])
    for n, nb in enumerate(notes):
        s = n / 3
        a.attach("note%d" % n, [(0, "note%d" % n)])
        a.translate(nb, [(0, 0, -40), (s, 0, -40), (s + 0.66, 10 * (n - 1), 30), (1, 0, -40)], curve=None)
        a.color("note%d" % n, [(0, "FFFFFF00"), (s, "FFFFFF00"), (s + 0.15, "FFFFFFFF"), (s + 0.6, "FFFFFF00"),
                               (1, "FFFFFF00")])
    a.rotate(body, [(0, 0), (0.25, 2), (0.75, -2), (1, 0)])
    a = sk.anim("2")
    a.color("lamp", [(0, "FFFFFF60"), (1, "FFFFFFC0"), (2, "FFFFFF60")], curve=EASE)
    a.scale(sp, [(0, 1, 1), (2, 1, 1)])
    for n in range(3):
        a.attach("note%d" % n, [(0, None)])
    return sk


def _tv_show(n):
    c = Canvas(120, 76)
    if n == 2:
        c.rect(0, 0, 120, 76, (150, 220, 255), outline=None)
        c.circle(30, 24, 14, (255, 220, 80))
        for i in range(4):
            c.circle(18 + i * 28, 64, 9, [(255, 120, 150), (255, 230, 90), (200, 150, 255), (255, 160, 80)][i])
    elif n == 3:
        c.rect(0, 0, 120, 76, (80, 170, 230), outline=None)
        c.ellipse(60, 38, 26, 16, (255, 150, 60))
        c.poly([(34, 38), (18, 24), (18, 52)], (255, 150, 60))
        c.circle(74, 34, 4, (40, 30, 40), outline=None)
    elif n == 4:
        c.rect(0, 0, 120, 76, (40, 40, 90), outline=None)
        c.rect(50, 18, 70, 56, (240, 240, 250), r=10)
        c.poly([(50, 22), (60, 4), (70, 22)], (240, 90, 90))
        c.poly([(54, 56), (60, 72), (66, 56)], (255, 200, 60), outline=None)
    else:
        c.rect(0, 0, 120, 76, (255, 200, 230), outline=None)
        c.star(60, 38, 28, 12, (255, 220, 60))
        c.circle(52, 34, 3, (40, 30, 40), outline=None)
        c.circle(68, 34, 3, (40, 30, 40), outline=None)
    return c.result()


def tv(bus_col):
    """TV: 1 idle (soft static), 2 to 5 programmes (garden, fish, rocket, dancing star)."""
    sk = Skeleton()
    body = sk.bone("body", "root")
    c = _box(160, 120, shade(bus_col, -0.3))
    c.rect(14, 14, 146, 100, (40, 44, 60), r=10, width=3)
    sk.slot("body", body, "body")
    sk.region("body", "body", c.result())
    scr = sk.bone("screen", body, 0, 3)
    show = sk.bone("show", scr)
    static = Canvas(120, 76)
    static.rect(0, 0, 120, 76, (90, 110, 140), outline=None)
    for i in range(6):
        static.line([(4, 8 + i * 12), (116, 8 + i * 12)], (120, 140, 170), 3)
    sk.slot("show", show, "static")
    sk.region("show", "static", static.result())
    for n in range(2, 6):
        sk.region("show", "show%d" % n, _tv_show(n))
    a = sk.anim("1")
    a.attach("show", [(0, "static")])
    a.color("show", [(0, "FFFFFFFF"), (0.5, "FFFFFFB0"), (1, "FFFFFFFF")], curve=EASE)
    moves = {2: "rotate", 3: "translate", 4: "translate", 5: "scale"}
    for n in range(2, 6):
        a = sk.anim(str(n))
        a.attach("show", [(0, "show%d" % n)])
        a.color("show", [(0, "FFFFFFFF"), (2, "FFFFFFFF")])
        if moves[n] == "translate":
            if n == 3:
                a.translate(show, [(0, -10, 0), (0.5, 10, 4), (1, -10, 0), (1.5, 10, -4), (2, -10, 0)])
            else:
                a.translate(show, [(0, 0, -6), (1, 0, 6), (2, 0, -6)])
        elif moves[n] == "rotate":
            a.rotate(show, [(0, 0), (0.5, 3), (1.5, -3), (2, 0)])
        else:
            a.scale(show, [(0, 1, 1), (0.5, 1.08, 0.94), (1, 1, 1), (1.5, 0.94, 1.08), (2, 1, 1)])
        a.rotate(body, [(0, 0), (0.25, 1.5), (0.5, 0), (2, 0)])
    return sk


def indicator(bus_col, spread=32):
    """Turn indicator: 1 idle (arrows dim), 2 blinking (both arrows flash four times).
    spread is each arrow's distance from the middle; a wide indicator is a pair of arrow
    pods joined by a bar, so its arrows stay clear of a steering wheel in front of it."""
    sk = Skeleton()
    body = sk.bone("body", "root")
    if spread > 40:
        w = 2 * spread + 70
        c = Canvas(w, 70)
        c.rect(36, 28, w - 36, 42, shade(bus_col, -0.45), r=7, outline=None)
        for x in (35, w - 35):
            c.rect(x - 30, 5, x + 30, 65, shade(bus_col, -0.3), r=20, width=4)
    else:
        c = _box(130, 70, shade(bus_col, -0.3), r=20)
    sk.slot("body", body, "body")
    sk.region("body", "body", c.result())
    for side, sx in (("left", -1), ("right", 1)):
        b = sk.bone(side, body, sx * spread, 0)
        d = Canvas(50, 44)
        if sx < 0:
            d.poly([(4, 22), (28, 4), (28, 14), (46, 14), (46, 30), (28, 30), (28, 40)], (90, 230, 110), width=3)
        else:
            d.poly([(46, 22), (22, 4), (22, 14), (4, 14), (4, 30), (22, 30), (22, 40)], (90, 230, 110), width=3)
        sk.slot(side, b, side, color="FFFFFF50")
        sk.region(side, side, d.result())
    a = sk.anim("1")
    for side in ("left", "right"):
        a.color(side, [(0, "FFFFFF50"), (1, "FFFFFF70"), (2, "FFFFFF50")], curve=EASE)
    a = sk.anim("2")
    for side in ("left", "right"):
        keys = []
        for i in range(4):
            keys += [(i * 0.6, "FFFFFFFF", "stepped"), (i * 0.6 + 0.3, "FFFFFF50", "stepped")]
        keys.append((2.4, "FFFFFF50"))
        a.color(side, keys)
        a.scale(side, [(0, 1, 1), (0.15, 1.15, 1.15), (0.3, 1, 1), (0.75, 1.15, 1.15), (0.9, 1, 1), (2.4, 1, 1)])
    return sk


# -- figures ---------------------------------------------------------------------------------

def _figure_rig(sk, layers, origin, shoulders, neck, snow_layers=None):
    top = sk.bone("body", "root")
    head = sk.bone("head", top, 0, neck[1] - 40)
    arms = {}
    for side in ("arm_l", "arm_r"):
        arms[side] = sk.bone(side, top, *shoulders[side])
    for name, bone in (("legs", top), ("arm_l", arms["arm_l"]), ("arm_r", arms["arm_r"]), ("torso", top),
                       ("umbrella", top), ("head", head), ("eyes", head), ("mouth", head)):
        sk.slot(name, bone, None if name == "umbrella" else name)
    for k in ("legs", "arm_l", "arm_r", "torso", "head"):
        sk.place(k, k, layers[k], origin)
    sk.place("eyes", "eyes", layers["eyes_open"], origin)
    sk.place("eyes", "eyes_closed", layers["eyes_closed"], origin)
    sk.place("mouth", "mouth", layers["mouth_smile"], origin)
    sk.place("mouth", "mouth_call", layers["mouth_call"], origin)
    sk.place("umbrella", "umbrella", layers["umbrella"], origin)
    if snow_layers:
        sk.place("torso", "torso_snow", snow_layers["torso"], origin)
        sk.place("head", "head_snow", snow_layers["head"], origin)
    return top, head, arms


def _looks(a, snow, umbrella=False):
    a.attach("torso", [(0, "torso_snow" if snow else "torso")])
    a.attach("head", [(0, "head_snow" if snow else "head")])
    a.attach("umbrella", [(0, "umbrella" if umbrella else None)])


ROAD_ZOOM = 1.9     # the road scales passengers like scenery: drawn larger, they read from afar


def road_passenger(seed, guest):
    """Waiting at the stop: 1 sunny (waves), 2 rain (under an umbrella), 3 snow (shivers)."""
    sk = Skeleton()
    layers, origin, shoulders, neck = people.figure(seed, guest, zoom=ROAD_ZOOM)
    snow_layers, _, _, _ = people.figure(seed, guest, snow=True, zoom=ROAD_ZOOM)
    top, head, arms = _figure_rig(sk, layers, origin, shoulders, neck, snow_layers)
    a = sk.anim("1")
    _looks(a, False)
    a.rotate(arms["arm_r"], [(0, 0), (0.3, 150), (0.6, 120), (0.9, 150), (1.2, 0), (2, 0)])
    a.translate(top, [(0, 0, 0), (0.5, 0, 6), (1, 0, 0), (1.5, 0, 6), (2, 0, 0)])
    a.attach("eyes", [(0, "eyes"), (1.6, "eyes_closed"), (1.72, "eyes")])
    a = sk.anim("2")
    _looks(a, False, umbrella=True)
    a.rotate(arms["arm_r"], [(0, 160), (2, 160)])
    a.rotate(top, [(0, 0), (0.5, 2), (1.5, -2), (2, 0)])
    a.rotate(head, [(0, 0), (1, 5), (2, 0)])
    a = sk.anim("3")
    _looks(a, True)
    keys = [(i * 0.1, 2 if i % 2 else -2) for i in range(11)]
    a.rotate(top, keys, curve=None)
    a.rotate(arms["arm_l"], [(0, -20), (1, -20)])
    a.rotate(arms["arm_r"], [(0, 20), (1, 20)])
    a.attach("mouth", [(0, "mouth_call"), (1, "mouth_call")])
    return sk


def cabin_passenger(seed, guest):
    """Seated: 1 idle, 2 calling (waves and calls), 3 snow idle, 4 snow calling."""
    sk = Skeleton()
    layers, origin, shoulders, neck = people.figure(seed, guest, seated=True)
    snow_layers, _, _, _ = people.figure(seed, guest, seated=True, snow=True)
    top, head, arms = _figure_rig(sk, layers, origin, shoulders, neck, snow_layers)
    for name, snow in (("1", False), ("3", True)):
        a = sk.anim(name)
        _looks(a, snow)
        a.scale(top, [(0, 1, 1), (1, 1.02, 1.03), (2, 1, 1)])
        a.rotate(head, [(0, 0), (1, 4 if not snow else -4), (2, 0)])
        a.attach("eyes", [(0, "eyes"), (1.4, "eyes_closed"), (1.52, "eyes"), (2, "eyes")])
        a.attach("mouth", [(0, "mouth")])
        a.rotate(arms["arm_r"], [(0, 0), (2, 0)])
    for name, snow in (("2", False), ("4", True)):
        a = sk.anim(name)
        _looks(a, snow)
        a.rotate(arms["arm_r"], [(0, 140), (0.2, 170), (0.4, 140), (0.6, 170), (0.8, 140), (1, 140)])
        a.rotate(arms["arm_l"], [(0, -30), (1, -30)])
        a.translate(top, [(0, 0, 0), (0.25, 0, 14), (0.5, 0, 0), (0.75, 0, 14), (1, 0, 0)])
        a.rotate(head, [(0, -6), (0.5, 6), (1, -6)])
        a.attach("mouth", [(0, "mouth_call"), (0.5, "mouth"), (0.6, "mouth_call")])
        a.attach("eyes", [(0, "eyes")])
    return sk


def animal(letter):
    """1 walking (legs swing, body bobs, tail wags), 2 reacting (a happy hop, head up)."""
    sk = Skeleton()
    layers, origin, piv = animals.figure(letter)
    top = sk.bone("body", "root")
    bones = {k: sk.bone(k, top, *piv[k]) for k in ("leg_back", "leg_front", "tail", "head")}
    for k in ("tail", "leg_back", "body", "leg_front", "head"):
        sk.slot(k, bones.get(k, top), k)
        sk.place(k, k, layers[k], origin)
    a = sk.anim("1")
    a.rotate(bones["leg_back"], [(0, 18), (0.3, -18), (0.6, 18)])
    a.rotate(bones["leg_front"], [(0, -18), (0.3, 18), (0.6, -18)])
    a.translate(top, [(0, 0, 0), (0.15, 0, 5), (0.3, 0, 0), (0.45, 0, 5), (0.6, 0, 0)])
    a.rotate(bones["tail"], [(0, -10), (0.3, 12), (0.6, -10)])
    a.rotate(bones["head"], [(0, 0), (0.3, 3), (0.6, 0)])
    a = sk.anim("2")
    a.translate(top, [(0, 0, 0), (0.2, 0, 60), (0.4, 0, 0), (0.55, 0, 24), (0.7, 0, 0), (1, 0, 0)])
    a.scale(top, [(0, 1, 1), (0.1, 1.1, 0.88), (0.2, 0.94, 1.08), (0.4, 1.1, 0.9), (0.6, 1, 1), (1, 1, 1)])
    a.rotate(bones["head"], [(0, 0), (0.2, 18), (0.7, 18), (1, 0)])
    a.rotate(bones["tail"], [(0, 0), (0.1, 25), (0.2, -25), (0.3, 25), (0.4, -25), (0.5, 0), (1, 0)])
    a.rotate(bones["leg_back"], [(0, 0), (0.2, -30), (0.4, 0), (1, 0)])
    a.rotate(bones["leg_front"], [(0, 0), (0.2, 30), (0.4, 0), (1, 0)])
    return sk


# -- weather ---------------------------------------------------------------------------------

def weather_light():
    """Headlight glow on the road, pulsing softly ("1")."""
    sk = Skeleton()
    for n, sx in enumerate((-1, 1)):
        b = sk.bone("lamp%d" % n, "root", sx * 170, 0)
        # the falloff (three blur radii) ends inside the picture
        c = Canvas(520, 300, ss=1)
        g = c.layer()
        g.ellipse(260, 150, 160, 55, (255, 240, 170, 150), outline=None)
        g.ellipse(260, 150, 80, 28, (255, 250, 210, 200), outline=None)
        c.merge(g, blur=30)
        sk.slot("lamp%d" % n, b, "lamp", additive=True)
        sk.region("lamp%d" % n, "lamp", c.result())
    a = sk.anim("1")
    for n in range(2):
        a.color("lamp%d" % n, [(0, "FFFFFFFF"), (1, "FFFFFFA0"), (2, "FFFFFFFF")], curve=EASE)
        a.scale("lamp%d" % n, [(0, 1, 1), (1, 1.06, 1.04), (2, 1, 1)])
    return sk


def _sheet(kind, seed):
    c = Canvas(1024, 620, ss=1)
    (scenery.rain if kind == "rain" else scenery.snow)(c, 1024, 620, seed, n=160 if kind == "rain" else 110)
    return c.result()


def weather_fall(kind):
    """Rain or snow: one sheet drawn twice, stacked; both fall one sheet height and wrap."""
    sk = Skeleton()
    fall = sk.bone("fall", "root")
    period = 0.8 if kind == "rain" else 4.0
    sheet = _sheet(kind, 7)
    for n in range(2):
        b = sk.bone("sheet%d" % n, fall, 0, n * 620)
        sk.slot("sheet%d" % n, b, "sheet")
        sk.region("sheet%d" % n, "sheet", sheet)
    a = sk.anim("1")
    a.translate(fall, [(0, 0, 0), (period, 0, -620)], curve=None)
    if kind == "snow":
        a.rotate(fall, [(0, 0), (period / 2, 1), (period, 0)])
    return sk


def wiper():
    """Two wiper blades sweeping across the windscreen ("1")."""
    sk = Skeleton()
    for n, px in enumerate((-250, 90)):
        b = sk.bone("wiper%d" % n, "root", px, -160, rotation=10)
        c = Canvas(340, 30)
        c.rect(4, 8, 330, 22, (50, 50, 60), r=7, width=2)
        c.circle(14, 15, 12, (80, 80, 90), width=2)
        sk.slot("wiper%d" % n, b, "blade")
        sk.region("wiper%d" % n, "blade", c.result(), x=158, y=0)
    a = sk.anim("1")
    for n in range(2):
        a.rotate("wiper%d" % n, [(0, 0), (0.7, 95), (1.4, 0), (2, 0)])
    return sk
