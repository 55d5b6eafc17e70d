"""The grown-ups' settings panel: the panel, the on/off switch, the three kinds' icons, the
rides-a-day keys, the count-again button and the options popup's entry icon. Its words are
labels written by the game from the text tables, so one set of pictures serves both
languages."""
from . import gate, ui
from .canvas import Canvas, shade

P = "common/img/popup/grownup/"
PANEL = (800, 470)
INK = (120, 90, 70)


def panel():
    w, h = PANEL
    c = Canvas(w, h)
    c.paste(ui.panel(w, h, title_band=74), 0, 0)
    # Soft wells keep the sound row, the rides row and the count apart.
    c.rect(36, 96, w - 36, 200, (255, 236, 205), r=26, outline=None)
    c.rect(36, 226, w - 36, 384, (255, 236, 205), r=26, outline=None)
    return c.result()


def toggle(on, w=120, h=56):
    c = Canvas(w, h)
    track = ui.GREEN if on else (200, 192, 184)
    c.rect(3, 3, w - 3, h - 3, track, r=(h - 6) / 2, outline=shade(track, -0.3), width=3)
    knob = w - h / 2 - 2 if on else h / 2 + 2
    c.circle(knob, h / 2, h / 2 - 8, (255, 255, 255), outline=shade(track, -0.35), width=3)
    if on:
        c.line([(knob - 9, h / 2), (knob - 2, h / 2 + 7), (knob + 10, h / 2 - 7)], ui.GREEN, 5)
    else:
        c.line([(knob - 7, h / 2 - 7), (knob + 7, h / 2 + 7)], (180, 170, 160), 5)
        c.line([(knob - 7, h / 2 + 7), (knob + 7, h / 2 - 7)], (180, 170, 160), 5)
    return c.result()


def _plate(d, fill):
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, fill, outline=shade(fill, -0.3), width=4)
    return c


def icon_music(d=84):
    c = _plate(d, (255, 214, 120))
    c.ellipse(d * 0.36, d * 0.68, d * 0.12, d * 0.09, INK, outline=None)
    c.ellipse(d * 0.66, d * 0.6, d * 0.12, d * 0.09, INK, outline=None)
    c.line([(d * 0.46, d * 0.68), (d * 0.46, d * 0.26)], INK, d * 0.06)
    c.line([(d * 0.76, d * 0.6), (d * 0.76, d * 0.2)], INK, d * 0.06)
    c.poly([(d * 0.43, d * 0.24), (d * 0.79, d * 0.16), (d * 0.79, d * 0.28), (d * 0.43, d * 0.36)], INK,
           outline=None)
    return c.result()


def icon_voices(d=84):
    c = _plate(d, (170, 215, 255))
    c.ellipse(d * 0.5, d * 0.44, d * 0.3, d * 0.22, (255, 255, 255), outline=INK, width=4)
    c.poly([(d * 0.34, d * 0.6), (d * 0.28, d * 0.78), (d * 0.48, d * 0.64)], (255, 255, 255), outline=INK,
           width=4)
    for k in (-1, 0, 1):
        c.circle(d * (0.5 + 0.12 * k), d * 0.44, d * 0.04, INK, outline=None)
    return c.result()


def icon_effects(d=84):
    c = _plate(d, (255, 180, 190))
    cx = d / 2
    c.poly([(cx - d * 0.2, d * 0.64), (cx - d * 0.16, d * 0.36), (cx, d * 0.24), (cx + d * 0.16, d * 0.36),
            (cx + d * 0.2, d * 0.64)], (255, 230, 140), outline=INK, width=4)
    c.line([(cx - d * 0.26, d * 0.66), (cx + d * 0.26, d * 0.66)], INK, d * 0.06)
    c.circle(cx, d * 0.74, d * 0.06, INK, outline=None)
    return c.result()


def choice(on, w=100, h=64):
    fill = ui.ORANGE if on else (255, 255, 255)
    c = Canvas(w, h)
    c.rect(3, 6, w - 3, h - 3, shade(fill, -0.3) if on else (220, 200, 180), r=20, width=3)
    c.rect(3, 3, w - 3, h - 8, fill, r=20, outline=shade(fill, -0.3) if on else (210, 180, 140), width=3)
    return c.result()


def jobs(Job, emit):
    """The panel's jobs, for the common/ folder."""
    return [
        Job("common/grownup_panel", emit.image, ([P + "panel.png"], panel)),
        Job("common/grownup_toggle_on", emit.image, ([P + "toggle_on.png"], toggle, True)),
        Job("common/grownup_toggle_off", emit.image, ([P + "toggle_off.png"], toggle, False)),
        Job("common/grownup_music", emit.image, ([P + "icon_music.png"], icon_music)),
        Job("common/grownup_voices", emit.image, ([P + "icon_voices.png"], icon_voices)),
        Job("common/grownup_effects", emit.image, ([P + "icon_effects.png"], icon_effects)),
        Job("common/grownup_choice", emit.image, ([P + "choice.png"], choice, False)),
        Job("common/grownup_choice_on", emit.image, ([P + "choice_on.png"], choice, True)),
        Job("common/grownup_reset", emit.image, ([P + "button_reset.png"], ui.button, 200, 60, ui.BLUE)),
        Job("common/option_grownup", emit.image,
            (["common/img/popup/option/icon_setup_grownup.png"], gate.badge, 140)),
    ]
