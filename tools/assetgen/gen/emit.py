"""Small job bodies shared by the folder modules: one picture, one skeleton, one atlas, each
written to one or more paths (the two resource folders share content). Sounds: gen/voice.py."""
from . import pack


def skeleton(w, bases, build, *args):
    sk = build(*args)
    for b in bases:
        sk.write(w, b)


def atlas(w, base, frames, fmt=2, trim=False, rotate=False):
    """Sprite-frame atlas base.plist + base.png; frames: list of (name, image)."""
    page, items = pack.pack(frames, trim=trim, rotate=rotate)
    name = base.rsplit("/", 1)[-1] + ".png"
    w.png(base + ".png", page)
    w.data(base + ".plist", pack.sprite_plist(items, name, page.size, fmt))


def image(w, paths, draw, *args):
    img = draw(*args)
    for p in paths:
        w.image(p, img)
