"""The end of play for today: the bus asleep in its depot at night, its sleep bubble, and
the sounds of that scene and of the card album (a lullaby that fades out by itself, a page
turn). Nothing here has words: the good night is spoken (gen/texts.py)."""
import numpy as np

from . import audio as A
from . import bus, covers, scenery
from . import music as M
from .canvas import Canvas
from .palette import BUSES

W, H = covers.W, covers.H


def depot_night():
    """The depot hall after closing time: the lamps low, the moon and stars in the windows,
    a soft blanket of light where the bus parks."""
    c = Canvas(W, H, ss=2)
    covers._depot(c)
    sky = c.layer()
    for x in (150, 410, 670):
        sky.rect(x + 10, 80, x + 190, 290, (40, 52, 110, 235), r=88, outline=None)
    c.merge(sky)
    c.circle(510, 140, 30, (255, 244, 200), outline=None)
    c.circle(524, 132, 26, (52, 64, 124), outline=None)
    for x, y, r in ((200, 120, 7), (290, 230, 5), (250, 170, 4), (460, 240, 5), (590, 110, 6), (720, 150, 7),
                    (800, 240, 5), (840, 110, 4)):
        c.star(x, y, r, r * 0.45, (255, 240, 170), outline=None)
    glow = c.layer()
    glow.ellipse(512, 500, 300, 70, (255, 230, 170, 120), outline=None)
    c.merge(glow, blur=20)
    return scenery.night_tint(c.result(), 0.35)


def _sleepy_mouth(c, x, y):
    c.arc(x, y, 22, 14, 20, 160, (60, 24, 30), 6)


def sleeping_bus(idx):
    """The bus with its eyes shut and a small calm mouth, a little dimmed by the night."""
    c = Canvas(bus.SIZE, bus.SIZE, ss=2)
    w = bus.wheel()
    for x, y in bus.WHEELS_AT:
        c.paste(w, x - bus.WHEEL_BOX[0] // 2, y - bus.WHEEL_BOX[1] // 2)
    c.paste(bus.body(idx), 0, 0)
    c.paste(bus.eyes(idx, "closed"), bus.EYES_AT[0] - bus.EYES_BOX[0] // 2, bus.EYES_AT[1] - bus.EYES_BOX[1] // 2)
    _sleepy_mouth(c, bus.MOUTH_AT[0], bus.MOUTH_AT[1] - 20)
    return scenery.night_tint(c.result(), 0.18)


def bubble(d=64):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (210, 230, 255, 150), outline=(240, 248, 255, 220), width=3)
    c.ellipse(d * 0.36, d * 0.34, d * 0.1, d * 0.07, (255, 255, 255, 230), outline=None)
    return c.result()


def bus_jobs(Job, emit):
    return [Job("sleep/bus_%s" % b["word"], emit.image, (["sleep/bus_%s.png" % b["word"]], sleeping_bus, i))
            for i, b in enumerate(BUSES)]


# -- sounds ------------------------------------------------------------------------------

SOUNDS = ["sleep_job", "page_turn"]
MUSIC = ["sleep_job"]


def lullaby():
    """A music box in 3/4 over a soft pad, slow, ending on the home note; the last third
    fades out to nothing, so the scene needs no volume ramp of its own."""
    beat = 60 / 66
    tune = [  # (semitone above C, beats)
        (7, 2), (4, 1), (7, 2), (4, 1), (5, 1), (4, 1), (2, 1), (0, 3),
        (2, 2), (4, 1), (5, 2), (7, 1), (4, 1), (2, 1), (4, 1), (0, 3),
        (7, 2), (9, 1), (7, 2), (4, 1), (5, 1), (4, 1), (2, 1), (0, 3),
    ]
    chords = [0, 0, 5, 0, 7, 0, 5, 0]  # one a bar
    total = sum(b for _, b in tune) * beat + 3.0
    out = A.silence(total)
    at = 0.0
    for semi, beats in tune:
        A.add_at(out, M.instrument("bell", M.note_freq(semi + 12), beats * beat + 1.2) * 0.5, at)
        at += beats * beat
    for bar, root in enumerate(chords):
        for k in (0, 4, 7):
            A.add_at(out, M.instrument("pad", M.note_freq(root + k - 12), 3 * beat + 0.3) * 0.25, bar * 3 * beat)
    n = len(out)
    fade_from = int(n * 0.6)
    out[fade_from:] *= np.linspace(1, 0, n - fade_from) ** 1.5
    return A.band(out, 80, 6000)


def page_turn():
    """A soft paper swish, low and short."""
    dur = 0.34
    n = A.ns(dur)
    sweep = np.linspace(0, 1, n)
    x = A.band(A.noise(dur, 71), 600, 5000) * np.sin(np.pi * sweep) ** 2
    return x * A.env(n, 0.01, 0.05)


def make(name):
    """(signal, loop) of one of SOUNDS."""
    if name == "sleep_job":
        return lullaby(), False
    if name == "page_turn":
        return page_turn(), False
    raise KeyError(name)
