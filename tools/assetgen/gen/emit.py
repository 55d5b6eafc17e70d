"""Small job bodies shared by the folder modules: one sound, one speech line, one skeleton,
one atlas, each written to one or more paths (the two resource folders share content)."""
from . import audio, pack, sfx


def effect(w, paths, name):
    x, loop = sfx.make(name)
    data = audio.mp3_bytes(audio.finish(x, loop))
    for p in paths:
        w.data(p, data)


def speech(w, paths, lang, text, pitch):
    data = audio.mp3_bytes(audio.finish(audio.speak(lang, text, pitch)))
    for p in paths:
        w.data(p, data)


def skeleton(w, bases, build, *args):
    sk = build(*args)
    for b in bases:
        sk.write(w, b)


def atlas(w, base, frames, fmt=2, trim=False, rotate=False):
    """Sprite-frame atlas base.plist + base.png; frames: list of (name, image)."""
    page, items = pack.pack(frames, trim=trim, rotate=rotate)
    name = base.rsplit("/", 1)[-1] + ".png"
    w.png(base + ".png", page)
    w.text(base + ".plist", pack.sprite_plist(items, name, page.size, fmt))


def image(w, paths, draw, *args):
    img = draw(*args)
    for p in paths:
        w.image(p, img)
