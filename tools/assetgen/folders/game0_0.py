"""game0_0/ and game0_0_en/: the play scenes' resource folders (R). Pictures, skeletons and
effects are the same in both; captions, card names, calls and the horn sign follow the language.
"""
import json

from gen import bustable, covers, emit, rigs, scenery, sfx, texts, voice
from gen.canvas import Canvas, shade
from gen.job import Job
from gen.palette import BUSES

FOLDERS = {"kr": "game0_0/", "en": "game0_0_en/"}
BOTH = tuple(FOLDERS.values())

# per bus of the table: its dashboard (radio, TV and indicator skeleton names, ...)
DASHBOARD = [b["dashboard"] for b in bustable.BUSES]


def opening_names():
    """(file name, bus, night, picture kind) by the opening picture rule. A picture that
    serves several weathers is "overcast": clouds, but neither stars nor falling rain or snow."""
    out = []
    for b in range(len(BUSES)):
        if not BUSES[b]["snow_cast"]:
            out += [("op_%d_1_0.png" % b, b, True, "overcast"), ("op_%d_0_0.png" % b, b, False, "sunny"),
                    ("op_%d_0_1.png" % b, b, False, "overcast")]
        else:
            out += [("op_%d_1_0.png" % b, b, True, "overcast"), ("op_%d_1_1.png" % b, b, True, "snow")]
            out += [("op_%d_0_%d.png" % (b, w), b, False, k) for w, k in enumerate(("sunny", "rain", "snow"))]
    return out


def _all(rel):
    return [f + rel for f in BOTH]


# -- the driver's cabin pieces ------------------------------------------------------------------

def board(idx):
    col = BUSES[idx]["body"]
    c = Canvas(1024, 260, ss=2)
    c.poly([(-10, 40), (250, 10), (774, 10), (1034, 40), (1034, 270), (-10, 270)], shade(col, -0.15), width=5)
    c.rect(30, 60, 994, 250, shade(col, -0.3), r=40, outline=None)
    c.rect(40, 26, 984, 50, shade(col, 0.25), r=12, outline=None)
    return c.result()


# The stick stands 556 points below the top, so its lower 32 points are off screen: knob,
# shaft and base all sit in the upper 148 points of the picture.
STICK_W = 60


def stick(down):
    c = Canvas(STICK_W, 180)
    x = STICK_W / 2
    if down:
        c.line([(x, 136), (x, 104)], (90, 90, 100), 12)
        c.circle(x, 96, 24, (240, 90, 90), width=4)
        c.poly([(x - 12, 88), (x, 108), (x + 12, 88)], (255, 255, 255), outline=None)
    else:
        c.line([(x, 136), (x, 56)], (90, 90, 100), 12)
        c.circle(x, 36, 26, (110, 200, 90), width=4)
        c.poly([(x - 14, 44), (x, 22), (x + 14, 44)], (255, 255, 255), outline=None)
    c.rect(4, 128, STICK_W - 4, 146, (60, 60, 70), r=8)
    return c.result()


WHEEL = 180     # across: the indicator's arrows (120 either side of x 513) stay clear of it


def wheel():
    d, r = WHEEL, WHEEL / 2
    c = Canvas(d, d, ss=2)
    c.circle(r, r, r - 10, None, outline=(70, 70, 86), width=18)
    c.circle(r, r, r - 10, None, outline=(110, 110, 130), width=4)
    for a in ((r, r, 12, r), (r, r, d - 12, r), (r, r, r, d - 10)):
        c.line([(a[0], a[1]), (a[2], a[3])], (80, 80, 96), 16)
    c.circle(r, r, 50, (90, 90, 106), width=4)
    return c.result()


def horn(idx, pressed):
    col = BUSES[idx]["trim"]
    c = Canvas(124, 124)
    c.circle(62, 64, 56, shade(col, -0.3), width=3)
    c.circle(62, 60 if not pressed else 64, 52, col if not pressed else shade(col, -0.12), width=3)
    c.poly([(36, 48), (56, 48), (80, 30), (80, 90), (56, 72), (36, 72)], (255, 255, 255),
           outline=shade(col, -0.4), width=3)
    return c.result()


def prompt(idx, lang):
    """The boarding sign over the wheel, framed in the bus's colour."""
    col = BUSES[idx]["body"]
    c = Canvas(220, 110)
    c.rect(6, 6, 214, 84, (255, 255, 255), r=34, outline=col, width=6)
    c.poly([(96, 82), (110, 106), (124, 82)], (255, 255, 255), outline=None)
    c.line([(96, 84), (110, 106), (124, 84)], col, 5)
    c.text(110, 46, "빵빵!" if lang == "kr" else "Honk!", 40, shade(col, -0.25), stroke=2,
           stroke_fill=shade(col, 0.7))
    return c.result()


def data_item_frames(night):
    """(frame name, picture) of the road traffic atlas, day or night."""
    frames = []
    suffix = "_night" if night else ""
    for n in list(range(1, 7)) + list(range(8, 12)):
        frames.append(("bus_1_a_%d%s.png" % (n, suffix), scenery.item(n, night)))
    frames.append(("bus_1_a_7%s.png" % suffix, scenery.stop_sign(False, night)))
    frames.append(("bus_1_a_7-2%s.png" % suffix, scenery.stop_sign(True, night)))
    if not night:
        frames.append(("bus_1_a_12.png", scenery.speed_bump()))
        frames.append(("bus_1_a_13.png", scenery.lane_mark()))
    return frames


def _data_item(w, night):
    frames = data_item_frames(night)
    for f in BOTH:
        emit.atlas(w, f + ("data_item_night" if night else "data_item"), frames, fmt=2, trim=True)


def _captions(w):
    for lang, f in FOLDERS.items():
        name = "strings.json" if lang == "kr" else "strings_en.json"
        w.text(f + name, json.dumps(texts.CAPTIONS[lang], ensure_ascii=False, indent=1) + "\n")


def _dash(w, idx, which):
    col = BUSES[idx]["body"]
    name = DASHBOARD[idx][which][0]
    build = {"radio": rigs.radio, "tv": rigs.tv, "indicator": rigs.indicator}[which]
    args = (col,)
    if which == "indicator" and DASHBOARD[idx]["indicatorBehindWheel"]:
        # the indicator sits behind the wheel, so its arrows flank it
        args = (col, 120)
    emit.skeleton(w, _all("background/character/%s/%s" % (BUSES[idx]["word"], name)), build, *args)


def jobs():
    out = [Job("game/captions", _captions), Job("game/data_item", _data_item, (False,), 4),
           Job("game/data_item_night", _data_item, (True,), 4)]
    for name, b, night, kind in opening_names():
        out.append(Job("game/op/" + name, emit.image,
                       (_all("background/op/" + name), covers.opening, b, night, kind), 4))
    for place in ("city", "yard"):
        for time in ("day", "night"):
            for sky in ("sunny", "cloud"):
                name = "%s_%s_%s.png" % (place, time, sky)
                out.append(Job("game/out/" + name, emit.image, (_all("background/out/" + name), scenery.outside,
                                                                 place, time == "night", sky == "cloud"), 5))
    for idx, b in enumerate(BUSES):
        word = b["word"]
        for time in ("day", "night"):
            out.append(Job("game/in/%s_%s" % (word, time), emit.image,
                           (_all("background/in/%s_back_%s.jpg" % (word, time)), covers.cabin, idx,
                            time == "night"), 3))
        for row in (1, 2):
            out.append(Job("game/seat/%s_%d" % (word, row), emit.image,
                           (_all("background/seat/%s_%d.png" % (word, row)), covers.seats, idx, row)))
        ch = "background/character/%s/" % word
        out += [
            Job("game/board/" + word, emit.image, (_all(ch + "board.png"), board, idx), 2),
            Job("game/stick1/" + word, emit.image, (_all(ch + "stick1.png"), stick, False)),
            Job("game/stick2/" + word, emit.image, (_all(ch + "stick2.png"), stick, True)),
            Job("game/handle1/" + word, emit.image, (_all(ch + "handle1.png"), wheel)),
            Job("game/handle2/" + word, emit.image, (_all(ch + "handle2.png"), horn, idx, False)),
            Job("game/handle3/" + word, emit.image, (_all(ch + "handle3.png"), horn, idx, True)),
        ]
        for lang, f in FOLDERS.items():
            out.append(Job("game/handle4/%s/%s" % (word, lang), emit.image,
                           ([f + ch + "handle4.png"], prompt, idx, lang)))
        for which in ("radio", "tv", "indicator"):
            out.append(Job("game/dash/%s/%s" % (word, which), _dash, (idx, which), 2))
    oc = "background/obj_character/"
    for guest, tag in ((False, "bus_1_"), (True, "bus_kobble_1_")):
        for i in range(7):
            letter = chr(ord("b") + i)
            out.append(Job("game/road/%s%s" % (tag, letter), emit.skeleton,
                           (_all(oc + tag + letter), rigs.road_passenger, i, guest), 3))
    for guest, tag in ((False, "bus_2_"), (True, "bus_kobble_2_")):
        for i in range(6):
            letter = chr(ord("a") + i)
            out.append(Job("game/cabin/%s%s" % (tag, letter), emit.skeleton,
                           (_all(oc + tag + letter), rigs.cabin_passenger, 10 + i, guest), 3))
    for letter in "abcd":
        out.append(Job("game/animal_" + letter, emit.skeleton, (_all("animal_" + letter), rigs.animal, letter), 2))
    wt = "background/weather/"
    out += [Job("game/weather/light", emit.skeleton, (_all(wt + "1_light"), rigs.weather_light), 2),
            Job("game/weather/rain", emit.skeleton, (_all(wt + "1_rain"), rigs.weather_fall, "rain"), 2),
            Job("game/weather/snow", emit.skeleton, (_all(wt + "1_snow"), rigs.weather_fall, "snow"), 2),
            Job("game/weather/wiper", emit.skeleton, (_all(wt + "1_wiper"), rigs.wiper), 1)]
    for n in sfx.GAME_EFFECTS:
        out.append(Job("game/sound/" + n, voice.effect, (_all("sound/%s.mp3" % n), n), 3 if "music" in n else 2))
    for path, (lang, text, speaker) in sorted(texts.speech().items()):
        if path.startswith("game0_0"):
            out.append(Job(path, voice.speech, ([path + ".mp3"], lang, text, speaker), 2))
    return out
