"""Review mock-ups of every scene, composed from the generated files as the scenes place them:
per language (with the labels the scenes draw), the road, cabin, opening and ending of every bus
in each weather and time of day, and the main screens in 4:3 and 19.5:9 windows (the design
space is stretched to fill the window). Each sheet labels its cells.
"""
import os

from PIL import Image, ImageDraw, ImageFont

from . import stages, texts
from .canvas import font
from .palette import BUSES

W, H = 1024, 614
LABEL_FONT, CAPTION_FONT = "common/font/nubbly.ttf", "font/BMJUA_ttf.ttf"
INK = (72, 42, 20, 255)
# the question box tints its white button picture: the first of two declines, the other agrees
DECLINE, AGREE = (250, 140, 130), (120, 206, 100)
WEATHERS = ("sunny", "rain", "snow")
CONSENT = {  # title, the two rows, link, accept
    "kr": ("서비스 약관 / 개인정보 보호 정책", "서비스 이용 약관 동의 (필수)", "개인정보 수집 및 이용 동의 (필수)", "읽기", "확인", 664),
    "en": ("Term of Service / Privacy Policy", "I've read and accept the terms of Service (Rquired)",
           "I've read and Accept the Privacy Policy (Required)", "View", "Accept", 720),
}
SHAPES = {"4:3": (1024, 768), "19.5:9": (1330, 614)}


def _font(root, rel, size):
    return ImageFont.truetype(os.path.join(root, rel), int(size))


def _label(img, root, s, x, y, size, fill=INK, rel=LABEL_FONT, anchor="mm", outline=0):
    """Text at design point (x, y), y up, as a label with that anchor draws it."""
    d = ImageDraw.Draw(img)
    kw = dict(stroke_width=outline, stroke_fill=(0, 0, 0)) if outline else {}
    d.text((x, img.height - y), s, font=_font(root, rel, size), fill=fill, anchor=anchor, **kw)


def _tinted(im, tint):
    r, g, b, a = im.split()
    r, g, b = (ch.point(lambda v, k=k: v * k // 255) for ch, k in zip((r, g, b), tint))
    return Image.merge("RGBA", (r, g, b, a))


def _nine_slice(src, w, h):
    t = src.width // 3
    cuts = ((0, t, 0, t), (t, src.width - t, t, w - t), (src.width - t, src.width, w - t, w))
    rows = ((0, t, 0, t), (t, src.height - t, t, h - t), (src.height - t, src.height, h - t, h))
    out = Image.new("RGBA", (w, h))
    for sx0, sx1, dx0, dx1 in cuts:
        for sy0, sy1, dy0, dy1 in rows:
            out.paste(src.crop((sx0, sy0, sx1, sy1)).resize((max(1, dx1 - dx0), max(1, dy1 - dy0))), (dx0, dy0))
    return out


def question(img, root, message, no, yes, pictures=("play", "home"), inviting=0):
    """The question box over a screen: dimmed window, panel, message and the two answers, each
    with its picture at the button's outer end, the inviting one green."""
    img.alpha_composite(Image.new("RGBA", img.size, (0, 0, 0, 100)))
    f = _font(root, LABEL_FONT, 25)
    x0, y0, x1, y1 = f.getbbox(message)
    mw, mh = x1 - x0, y1 - y0 + 8
    pw, ph = max(512, mw + 60), mh + 131
    with Image.open(os.path.join(root, "image/toast/background.png")) as src:
        panel = _nine_slice(src.convert("RGBA"), pw, ph)
    _label(panel, root, message, pw / 2, int(ph - mh / 2 - 30), 25)
    with Image.open(os.path.join(root, "image/toast/button.png")) as src:
        button = src.convert("RGBA")
    bw, bh = button.size
    for k, text in enumerate((no, yes)):
        x = pw / 2 + (-1 if k == 0 else 1) * (bw / 2 + 50)
        panel.alpha_composite(_tinted(button, AGREE if k == inviting else DECLINE),
                              (int(x - bw / 2), int(ph - 50 - bh / 2)))
        _label(panel, root, text, x, 50, 23)
        with Image.open(os.path.join(root, "image/toast/answer_%s.png" % pictures[k])) as src:
            badge = src.convert("RGBA")
        bx = x - bw / 2 if k == 0 else x + bw / 2
        panel.alpha_composite(badge, (int(bx - badge.width / 2), int(ph - 50 - 3 - badge.height / 2)))
    img.alpha_composite(panel, (int(W / 2 - pw / 2), int(H / 2 - ph / 2)))
    return img


def splash(root):
    s = stages.Screen(root)
    s.picture("splash.png", 0, 0, 0, 0)
    return s.img


def consent(root, lang):
    s = stages.Screen(root)
    s.picture("common/img/popup/privacy/background.jpg", W / 2, H / 2)
    sfx = "" if lang == "kr" else "_en"
    P = "common/img/popup/privacy/"
    with Image.open(os.path.join(root, P + "popup%s.png" % sfx)) as src:
        panel = src.convert("RGBA")
    pw, ph = panel.size
    title, terms, privacy, link, accept, link_x = CONSENT[lang]
    screen = stages.Screen(root)
    screen.img = panel
    _label(panel, root, title, pw / 2, ph - 65, 31)
    for n, (row, y) in enumerate(((terms, ph - 165), (privacy, ph - 253))):
        if n == 0:
            screen.picture(P + "form_select%s.png" % sfx, pw / 2, y)
        screen.picture(P + "form%s.png" % sfx, pw / 2, y)
        screen.picture(P + "check.png", 98, y)
        if n == 0:
            screen.picture(P + "check_select.png", 98, y)
        _label(panel, root, row, 126, y, 20, anchor="lm")
        _label(panel, root, link, link_x, y, 21)
    screen.picture(P + "button_off.png", pw / 2, ph - 351)
    _label(panel, root, accept, pw / 2, ph - 351, 27)
    s.img.alpha_composite(panel, (int(W / 2 - pw / 2), int(H / 2 - ph / 2)))
    return s.img


def opening(root, lang, bus, night, weather):
    s = stages.Screen(root)
    w = WEATHERS.index(weather)
    if not BUSES[bus]["snow_cast"]:
        name = "op_%d_1_0.png" % bus if night else "op_%d_0_%d.png" % (bus, 0 if w == 0 else 1)
    else:
        name = ("op_%d_1_%d.png" % (bus, 1 if w == 2 else 0)) if night else "op_%d_0_%d.png" % (bus, w)
    s.picture(stages.FOLDERS[lang] + "background/op/" + name, W / 2, H / 2)
    _label(s.img, root, texts.CAPTIONS[lang]["opText"], W / 2, 80, 36, (255, 255, 255), CAPTION_FONT, outline=2)
    return s.img


def ending_name(bus, night, weather):
    word = BUSES[bus]["word"]
    if BUSES[bus]["snow_cast"]:
        return "en/ed_%s_%s_%s.png" % (word, "night" if night else "day", "cold" if weather == "snow" else "nor")
    return "en/ed_%s_night.png" % word if weather != "sunny" or night else "en/ed_%s_day.png" % word


def ending(root, lang, bus, night, weather):
    s = stages.Screen(root)
    s.picture(ending_name(bus, night, weather), W / 2, H / 2)
    _label(s.img, root, texts.CAPTIONS[lang]["edText"], W / 2, 120, 36, (255, 255, 255), CAPTION_FONT,
           anchor="mb", outline=2)
    slot = stages.frame(root, "img_box.plist", "item_slot.png")
    slot = slot.resize((int(slot.width * 1.4), int(slot.height * 1.4)), Image.LANCZOS)
    for i in range(6):
        x = 563 - 51 * 6 + 102 * i
        s.img.alpha_composite(slot, (int(x - slot.width / 2), int(H - 60 - slot.height / 2)))
        s.picture("card/2-%d%s.png" % (i + 1, "_p" if BUSES[bus]["guests"] else ("_snow" if weather == "snow" else "")),
                  x, 60, scale=0.21)
    return s.img


def main_menu(root, lang=None):
    img = stages.main_menu(root)
    if lang:
        t = texts.THEME[lang]
        question(img, root, t["finish"], t["no"], t["yes"])
    return img


def road(root, lang, bus, night, weather, asked=False):
    place = "city" if bus in (0, 2) else "yard"
    img = stages.road(root, BUSES[bus]["word"], place, night, weather, lang)
    if asked:
        t = texts.GAME[lang]
        question(img, root, t["ask_exit"], t["no"], t["yes"])
    return img


def cabin(root, bus, night, weather):
    # the night picture also serves rainy and snowy days
    return stages.cabin(root, BUSES[bus]["word"], night or weather != "sunny", weather == "snow")


def by_language(root, lang):
    """Every scene in one language."""
    out = [("splash", splash(root)), ("consent", consent(root, lang)), ("main", stages.main_menu(root)),
           ("main: quit?", main_menu(root, lang)), ("selection", stages.selection(root))]
    for bus, night, weather in ((0, False, "sunny"), (1, True, "snow"), (2, False, "rain"), (3, True, "sunny")):
        tag = "%s %s %s" % (BUSES[bus]["word"], "night" if night else "day", weather)
        out += [("opening " + tag, opening(root, lang, bus, night, weather)),
                ("road " + tag, road(root, lang, bus, night, weather)),
                ("cabin " + tag, cabin(root, bus, night, weather)),
                ("ending " + tag, ending(root, lang, bus, night, weather))]
    out.append(("pause: leave?", road(root, lang, 1, False, "sunny", asked=True)))
    return out


def rides(root, kind):
    """One scene of every bus in each weather and time of day."""
    make = {"road": lambda b, n, w: road(root, "kr", b, n, w), "opening": lambda b, n, w: opening(root, "kr", b, n, w),
            "cabin": lambda b, n, w: cabin(root, b, n, w), "ending": lambda b, n, w: ending(root, "en", b, n, w)}[kind]
    return [("%s %s %s" % (BUSES[b]["word"], "night" if n else "day", w), make(b, n, w))
            for b in range(len(BUSES)) for n in (False, True) for w in WEATHERS]


def shapes(root):
    """The main screens stretched to a 4:3 tablet and a 19.5:9 phone."""
    screens = [("main", stages.main_menu(root)), ("selection", stages.selection(root)),
               ("road", road(root, "en", 3, False, "rain")), ("cabin", cabin(root, 0, False, "sunny")),
               ("ending", ending(root, "kr", 1, False, "sunny")),
               ("pause", road(root, "kr", 0, True, "snow", asked=True))]
    return [("%s %s" % (name, shape), img.resize(size, Image.LANCZOS))
            for shape, size in SHAPES.items() for name, img in screens]


def grid(shots, path, cols=4, width=400):
    f = font(14)
    cells = []
    for name, im in shots:
        h = int(im.height * width / im.width)
        cells.append((name, im.convert("RGB").resize((width, h), Image.LANCZOS)))
    row_h = max(c.height for _, c in cells) + 22
    img = Image.new("RGB", (cols * (width + 6) + 6, ((len(cells) + cols - 1) // cols) * row_h + 6), (236, 236, 240))
    d = ImageDraw.Draw(img)
    for i, (name, cell) in enumerate(cells):
        x, y = 6 + (i % cols) * (width + 6), 6 + (i // cols) * row_h
        img.paste(cell, (x, y + 18))
        d.text((x + 2, y + 2), name, fill=(30, 30, 40), font=f)
    img.save(path, "PNG", compress_level=6)


SHEETS = {"scenes_kr": lambda r: by_language(r, "kr"), "scenes_en": lambda r: by_language(r, "en"),
          "rides_road": lambda r: rides(r, "road"), "rides_opening": lambda r: rides(r, "opening"),
          "rides_cabin": lambda r: rides(r, "cabin"), "rides_ending": lambda r: rides(r, "ending"),
          "shapes": shapes}


def sheet(root, name, path):
    grid(SHEETS[name](root), path, cols=6 if name.startswith("rides_") else 4,
         width=300 if name.startswith("rides_") else 400)
    return name
