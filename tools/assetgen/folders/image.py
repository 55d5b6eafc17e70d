"""image/: main menu header pictures and the toast box panel and button."""
from gen import emit, ui
from gen.canvas import Canvas
from gen.job import Job


def button_ad():
    # plate behind the two server icons (centres 114 apart, up to 112 wide each)
    c = Canvas(250, 130)
    c.rect(4, 8, 246, 126, (255, 255, 255, 190), r=30, outline=(255, 190, 90), width=4)
    return c.result()


def jobs():
    return [
        Job("image/button_ad", emit.image, (["image/main/button_ad.png"], button_ad)),
        Job("image/button_setup", emit.image, (["image/main/button_setup.png"], ui.round_button, 90, ui.BLUE, "gear")),
        Job("image/toast_bg", emit.image, (["image/toast/background.png"], ui.toast_background)),
        Job("image/toast_button", emit.image, (["image/toast/button.png"], ui.toast_button)),
        Job("image/hint_hand", emit.image, (["image/hint/hand.png"], ui.pointing_hand)),
        Job("image/hint_glow", emit.image, (["image/hint/glow.png"], ui.call_glow)),
    ] + [Job("image/toast_" + glyph, emit.image, (["image/toast/answer_%s.png" % glyph], ui.answer_badge, glyph))
         for glyph in sorted(ui.ANSWER_BADGES)]
