"""Files at the root of the tree: splash, sparkle pictures, the shared sprite-frame atlases,
the text tables, the splash jingles and the main menu music."""
from gen import bus, covers, emit, scenery, sfx, texts, ui, voice
from gen.job import Job
from gen.palette import BUSES


def _thumb(idx):
    return bus.picture(idx).resize((120, 120))


def img_icon():
    frames = [("load_%d.png" % (i + 1), ui.loading(i)) for i in range(3)]
    frames += [("icon_bus_%s.png" % b["word"], _thumb(i)) for i, b in enumerate(BUSES)]
    return frames


def img_box():
    return [("item_slot.png", ui.item_slot()), ("box_round.png", ui.toast_background(120)),
            ("box_button.png", ui.button(150, 64))]


def img_effect():
    frames = [("light.png", ui.light_rays()), ("twinkle_star.png", ui.twinkle()),
              ("sparkle_star.png", ui.blingbling())]
    for k in range(3):
        c = scenery.Canvas(60, 160)
        c.line([(30, 10), (30, 150)], (255, 250, 200, 200), 8 - k * 2)
        frames.append(("sparkle_trail_%d.png" % (k + 1), c.result()))
    return frames


def data_game():
    c = ui.round_button(84, ui.ORANGE, "home")
    frames = [("home.png", c), ("home_pressed.png", ui.round_button(84, ui.ORANGE, "home", pressed=True))]
    for k, word in enumerate(("arrow_up", "arrow_down")):
        a = scenery.Canvas(60, 120)
        a.poly([(30, 4), (56, 50), (40, 50), (40, 116), (20, 116), (20, 50), (4, 50)], (255, 210, 80))
        img = a.result()
        frames.append((word + ".png", img if k == 0 else img.rotate(180)))
    return frames


def _atlas(w, base, source, fmt, trim, rotate):
    emit.atlas(w, base, source(), fmt, trim, rotate)


def _tables(w):
    w.text("strings_theme.xml", texts.text_table(texts.THEME["kr"]))
    w.text("strings_theme_en.xml", texts.text_table(texts.THEME["en"]))
    w.text("strings_game.xml", texts.text_table(texts.GAME["kr"]))
    w.text("strings_game_en.xml", texts.text_table(texts.GAME["en"]))


def jobs():
    out = [
        Job("root/splash", emit.image, (["splash.png"], covers.splash), 4),
        Job("root/twinkle", emit.image, (["twinkle.png"], ui.twinkle)),
        Job("root/blingbling", emit.image, (["blingbling.png"], ui.blingbling)),
        Job("root/img_icon", _atlas, ("img_icon", img_icon, 2, False, False)),
        Job("root/img_box", _atlas, ("img_box", img_box, 2, False, False)),
        # the effect atlas uses trimmed and rotated frames in format 3, the game atlas format 2
        Job("root/img_effect", _atlas, ("img_effect", img_effect, 3, True, True), 3),
        Job("root/data_game", _atlas, ("data_game", data_game, 2, True, True)),
        Job("root/tables", _tables),
    ]
    out += [Job("root/" + n, voice.effect, ([n + ".mp3"], n), 6) for n in sfx.ROOT]
    return out
