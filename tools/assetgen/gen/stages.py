"""Review mock-ups of whole screens, composed from the generated files at the positions the
scenes use (design points, y up): the main menu, the selection, the road stage per bus colour
and the cabin. They show whether pictures, skeletons and layout fit together.
"""
import functools
import os
import plistlib
import re

from PIL import Image, ImageOps

from . import bustable, preview

W, H = 1024, 614
FOLDERS = {"kr": "game0_0/", "en": "game0_0_en/"}


@functools.lru_cache(maxsize=None)
def _skeleton(path):
    # a sheet draws the same skeletons many times; the files do not change while it runs
    return preview.load(path)


@functools.lru_cache(maxsize=None)
def _picture(path):
    with Image.open(path) as src:
        return src.convert("RGBA")


class Screen:
    def __init__(self, root):
        self.root = root
        self.img = Image.new("RGBA", (W, H), (0, 0, 0, 255))

    def picture(self, rel, x, y, ax=0.5, ay=0.5, scale=1.0, target=None):
        im = _picture(os.path.join(self.root, rel))
        if scale != 1.0:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        dst = target or self.img
        dst.alpha_composite(im, (int(x - im.width * ax), int(dst.height - y - im.height * (1 - ay))))

    def skeleton(self, rel, x, y, anim, t, scale=1.0, target=None):
        doc, regions = _skeleton(os.path.join(self.root, rel))
        im = preview.render(doc, regions, anim, t, native=True)
        if scale != 1.0:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        dst = target or self.img
        dst.alpha_composite(im, (int(x - im.width / 2), int(dst.height - y - im.height / 2)))


def main_menu(root):
    s = Screen(root)
    s.picture("main/bus_main_back.jpg", 0, 0, 0, 0)
    s.skeleton("main/bus_main", 438, H - 375, "1", 0.3)
    s.picture("main/start_bar.png", 913, 97)
    s.picture("image/main/button_ad.png", 145, H - 69)
    s.picture("server/icon_more.png", 102, H - 19, 0.5, 1, 1.12)
    s.picture("server/icon_youtube.png", 216, H - 19, 0.5, 1, 1.12)
    s.picture("image/main/button_setup.png", 967, H - 9, 0.5, 1)
    return s.img


def selection(root):
    s = Screen(root)
    s.picture("select/back.jpg", 0, 0, 0, 0)
    for i, b in enumerate(bustable.BUSES):
        s.skeleton(b["select"]["skeleton"], b["select"]["x"], H - 370, "2" if i == 1 else "1", 0.2, 0.36)
    s.skeleton("select/select_b-1", *bustable.BUSES[1]["select"]["highlight"], "4", 0.3)
    s.picture("select/home.png", 968, H - 51)
    return s.img


@functools.lru_cache(maxsize=None)
def frame(root, plist_rel, name):
    """A sprite frame rebuilt to its untrimmed picture (format 2 or 3 sheets); callers must not
    change the picture in place (it is shared)."""
    with open(os.path.join(root, plist_rel), "rb") as f:
        doc = plistlib.load(f)
    fmt = doc["metadata"]["format"]
    fr = doc["frames"][name]

    def nums(v):
        return [int(float(n)) for n in re.sub(r"[{} ]", "", v).split(",")]
    x, y, w, h = nums(fr["frame" if fmt == 2 else "textureRect"])
    rot = fr["rotated" if fmt == 2 else "textureRotated"]
    sw, sh = nums(fr["sourceSize" if fmt == 2 else "spriteSourceSize"])
    ox, oy = nums(fr["offset" if fmt == 2 else "spriteOffset"])
    with Image.open(os.path.join(root, os.path.dirname(plist_rel), doc["metadata"]["textureFileName"])) as t:
        piece = t.convert("RGBA").crop((x, y, x + (h if rot else w), y + (w if rot else h)))
    if rot:
        piece = piece.rotate(90, expand=True)
    out = Image.new("RGBA", (sw, sh))
    out.paste(piece, (int(sw / 2 + ox - w / 2), int(sh / 2 - oy - h / 2)))
    return out


def _roadside(root, B, R, place, dark):
    """Scenery on both roadsides and a bus stop, as the spawner places them (scale grows
    toward the bus; left side mirrored and anchored bottom right)."""
    suffix = "_night" if dark else ""
    plist = R + ("data_item_night.plist" if dark else "data_item.plist")
    numbers = (2, 4, 1) if place == "city" else (8, 9, 10)
    for k, (t, n) in enumerate(zip((0.35, 0.6, 0.85), numbers)):
        y = 240 + (550 - 240) * t          # picture space, y down
        scale = 0.01 + 1.7 * t ** 2.2
        for side in (0, 1):
            name = "bus_1_a_%d%s.png" % (n if side else numbers[(k + 1) % 3], suffix)
            if side == 1 and k == 1:
                name = "bus_1_a_7%s.png" % suffix
            im = frame(root, plist, name)
            if side == 0:
                im = ImageOps.mirror(im)
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
            if side == 0:
                x = 550 - 550 / 310 * (y - 240)
                B.alpha_composite(im, (int(x - im.width), int(y - im.height)))
            else:
                x = 710 + 520 / 310 * (y - 240)
                B.alpha_composite(im, (int(x), int(y - im.height)))
    lane = frame(root, R + "data_item.plist", "bus_1_a_13.png").resize((50, 38))
    B.alpha_composite(lane, (630 - 25 + 60, 380))


# colour -> (radio, TV, indicator as (name, x, distance from the top), the stick's x)
DASHBOARD = {b["colour"]: tuple(tuple(b["dashboard"][k]) for k in ("radio", "tv", "indicator"))
             + (b["dashboard"]["stick"][0],) for b in bustable.BUSES}


def road(root, colour, place, night, weather, lang="kr"):
    R = FOLDERS[lang]
    s = Screen(root)
    sky = "sunny" if weather == "sunny" else "cloud"
    out_rel = R + "background/out/%s_%s_%s.png" % (place, "night" if night else "day", sky)
    with Image.open(os.path.join(root, out_rel)) as src:
        B = src.convert("RGBA")
    Hb = B.height
    guest = bustable.of_colour(colour)["guests"]
    stem = "bus_kobble_1_" if guest else "bus_1_"
    anim = {"sunny": "1", "rain": "2", "snow": "3"}[weather]
    _roadside(root, B, R, place, night or weather != "sunny")
    # a passenger half-way down the right roadside and an animal on the left, in picture space
    s.skeleton(R + "background/obj_character/%sc" % stem, 1000, Hb - 430, anim, 0.4, 0.6, target=B)
    s.skeleton(R + "animal_%s" % ("c" if place == "city" else "a"), 240, Hb - 430, "1", 0.2, 0.55, target=B)
    s.img.alpha_composite(B, (int(W / 2 - B.width / 2), int(H - (H / 2 + 30) - B.height / 2)))
    wt = R + "background/weather/"
    if night:
        s.skeleton(wt + "1_light", 508, H - 415, "1", 0.0)
    if weather != "sunny":
        s.skeleton(wt + ("1_rain" if weather == "rain" else "1_snow"), 512, H - 307, "1", 0.2)
        s.skeleton(wt + "1_wiper", 510, H - 251, "1", 0.4)
    F = R + "background/character/%s/" % colour
    s.picture(F + "board.png", 512, H - 500)
    radio, tv, ind, stick_x = DASHBOARD[colour]
    for (name, x, y), a in ((radio, "2"), (tv, "1"), (ind, "1")):
        s.skeleton(F + name, x, H - y, a, 0.3)
    s.picture(F + "stick1.png", stick_x, H - 556)
    s.picture(F + "handle1.png", 511, H - 490)
    s.picture(F + "handle2.png", 511, H - 490)
    s.picture(F + "handle4.png", 511, H - 490 + 130)
    return s.img


def cabin(root, colour, night, snow):
    R = "game0_0/"
    s = Screen(root)
    cab = Image.new("RGBA", (W, H))
    s.picture(R + "background/in/%s_back_%s.jpg" % (colour, "night" if night else "day"), 0, 0, 0, 0, target=cab)
    guest = bustable.of_colour(colour)["guests"]
    stem = "bus_kobble_2_" if guest else "bus_2_"
    slots = [(351, H - 181, 0), (661, H - 181, 0), (257, H - 317, 2), (755, H - 317, 2), (171, H - 462, 5),
             (834, H - 462, 4)]
    items = [(z, "sk", R + "background/obj_character/%s%s" % (stem, "abcdef"[i]), x, y)
             for i, (x, y, z) in enumerate(slots)]
    items += [(1, "pic", R + "background/seat/%s_1.png" % colour, 512, H - 371),
              (3, "pic", R + "background/seat/%s_2.png" % colour, 512, H - 494)]
    for n, (z, kind, rel, x, y) in enumerate(sorted(items, key=lambda it: it[0])):
        if kind == "sk":
            a = ("4" if snow and not guest else "2") if n == 0 else ("3" if snow and not guest else "1")
            s.skeleton(rel, x, y, a, 0.25, target=cab)
        else:
            s.picture(rel, x, y, target=cab)
    s.img.alpha_composite(cab)
    return s.img


def screens(root):
    """(name, image) for every mock-up."""
    out = [("stage_main", main_menu(root)), ("stage_select", selection(root))]
    for colour, place, night, weather in (("red", "city", False, "sunny"), ("green", "yard", False, "rain"),
                                          ("blue", "city", True, "snow"), ("yellow", "yard", True, "sunny")):
        out.append(("stage_road_%s" % colour, road(root, colour, place, night, weather)))
    out.append(("stage_cabin_green", cabin(root, "green", False, False)))
    out.append(("stage_cabin_red_night", cabin(root, "red", True, True)))
    return out


def sheet(root, path):
    shots = screens(root)
    cols = 2
    rows = (len(shots) + cols - 1) // cols
    img = Image.new("RGB", (cols * (W // 2 + 8), rows * (H // 2 + 8)), (236, 236, 240))
    for i, (_, shot) in enumerate(shots):
        img.paste(shot.convert("RGB").resize((W // 2, H // 2), Image.LANCZOS),
                  ((i % cols) * (W // 2 + 8) + 4, (i // cols) * (H // 2 + 8) + 4))
    img.save(path, "PNG", compress_level=6)
