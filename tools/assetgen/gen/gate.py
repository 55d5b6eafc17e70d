"""The grown-ups' gate: its panel, the four numeral keys, the close button, the round
markers and the grown-up badge, in the popups' rounded cream style. The texts and numerals
are labels written by the game, so one set of pictures serves both languages."""
from . import ui
from .canvas import Canvas, shade

P = "common/img/popup/gate/"
PANEL = (760, 470)
CHOICE = (150, 130)
SKY = (120, 185, 245)


def panel():
    # A band under the title and a soft well behind the keys keep the question apart from
    # the answers at a glance.
    w, h = PANEL
    c = Canvas(w, h)
    c.paste(ui.panel(w, h, title_band=84), 0, 0)
    c.rect(40, h - 200, w - 40, h - 34, (255, 236, 205), r=30, outline=None)
    return c.result()


def choice(pressed=False):
    """A big square-ish key; the numeral is drawn over it by the game."""
    w, h = CHOICE
    c = Canvas(w, h)
    depth = 5 if pressed else 10
    c.rect(4, 4 + (10 - depth), w - 4, h - 4, shade(SKY, -0.35), r=28, width=3)
    c.rect(4, 4 + (10 - depth), w - 4, h - 4 - depth, (255, 255, 255), r=26,
           outline=shade(SKY, -0.2), width=4)
    c.rect(16, 16 + (10 - depth), w - 16, h * 0.34, (232, 244, 255), r=16, outline=None)
    return c.result()


def step(on, d=26):
    c = Canvas(d, d)
    if on:
        c.circle(d / 2, d / 2, d / 2 - 3, ui.ORANGE, width=3)
    else:
        c.circle(d / 2, d / 2, d / 2 - 3, (255, 255, 255), outline=(210, 180, 140), width=3)
    return c.result()


def badge(d=76):
    """A padlock on a round plate: something for grown-ups."""
    c = Canvas(d, d)
    c.circle(d / 2, d / 2, d / 2 - 4, (255, 214, 120), width=4)
    cx = d / 2
    c.arc(cx, d * 0.42, d * 0.17, d * 0.17, 180, 360, (120, 90, 70), d * 0.07)
    c.line([(cx - d * 0.17, d * 0.42), (cx - d * 0.17, d * 0.5)], (120, 90, 70), d * 0.07)
    c.line([(cx + d * 0.17, d * 0.42), (cx + d * 0.17, d * 0.5)], (120, 90, 70), d * 0.07)
    c.rect(cx - d * 0.26, d * 0.46, cx + d * 0.26, d * 0.78, (150, 110, 80), r=d * 0.07, width=3)
    c.circle(cx, d * 0.6, d * 0.05, (255, 230, 170), outline=None)
    c.line([(cx, d * 0.6), (cx, d * 0.7)], (255, 230, 170), d * 0.04)
    return c.result()


def jobs(Job, emit):
    """The gate's jobs, for the common/ folder."""
    return [
        Job("common/gate_panel", emit.image, ([P + "panel.png"], panel)),
        Job("common/gate_choice", emit.image, ([P + "choice.png"], choice)),
        Job("common/gate_close", emit.image, ([P + "button_close.png"], ui.round_button, 72, ui.PINK, "close")),
        Job("common/gate_step_on", emit.image, ([P + "step_on.png"], step, True)),
        Job("common/gate_step_off", emit.image, ([P + "step_off.png"], step, False)),
        Job("common/gate_badge", emit.image, ([P + "icon_grownup.png"], badge)),
    ]
