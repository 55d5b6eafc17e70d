"""common/: the label font and the popups' panels, buttons and icons."""
from gen import covers, emit, gate, grownups, turn, ui
from gen.canvas import Canvas
from gen.job import Job

P = "common/img/popup/"
PANEL = (820, 440)           # consent panel; rows at H-165 and H-253, button at H-351


def privacy_back():
    c = Canvas(1024, 614, ss=2)
    c.paste(covers.consent_back(), 0, 0)
    c.rect(0, 0, 1024, 614, (255, 240, 220, 100), outline=None)
    return c.result()


def privacy_panel():
    # The texts are labels drawn by the scene, so both languages share one panel picture.
    return ui.panel(*PANEL, title_band=80)


def _form(selected):
    return ui.form(700, 74, selected)


def jobs():
    out = [
        Job("common/font", lambda w: w.copy("common/font/nubbly.ttf",
                                            "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"), ()),
        Job("common/privacy_back", emit.image, ([P + "privacy/background.jpg"], privacy_back), 3),
        Job("common/privacy_check", emit.image, ([P + "privacy/check.png"], ui.check, False)),
        Job("common/privacy_check_select", emit.image, ([P + "privacy/check_select.png"], ui.check, True)),
        Job("common/privacy_button_off", emit.image,
            ([P + "privacy/button_off.png"], ui.button, 220, 72, (190, 180, 170))),
        Job("common/privacy_button_on", emit.image, ([P + "privacy/button_on.png"], ui.button, 220, 72, ui.ORANGE)),
        Job("common/option_close", emit.image, ([P + "option/button_close.png", P + "adpopup/button_close.png"],
                                                ui.round_button, 64, ui.PINK, "close")),
        Job("common/option_button", emit.image, ([P + "option/button.png"], ui.button, 180, 64)),
        Job("common/option_lang_en", emit.image,
            ([P + "option/icon_setup_language_en.png"], ui.icon_language, "en", 140)),
        Job("common/option_lang_kr", emit.image,
            ([P + "option/icon_setup_language_kr.png"], ui.icon_language, "kr", 140)),
        Job("common/option_privacy", emit.image, ([P + "option/icon_setup_privacy.png"], ui.icon_privacy, 140)),
        Job("common/network_icon", emit.image, ([P + "network/icon_wifi.png"], ui.icon_wifi, 130)),
        Job("common/maintenance_icon", emit.image,
            ([P + "maintenance/icon_maintenance.png"], ui.icon_maintenance, 130)),
        Job("common/notice_panel", emit.image, ([P + "network/popup_back_3.png", P + "maintenance/popup_back_3.png"],
                                                ui.panel, 640, 400)),
        Job("common/notice_button", emit.image, ([P + "network/button.png", P + "maintenance/button.png"],
                                                 ui.button, 200, 72, ui.GREEN)),
        Job("common/adpopup_button", emit.image, ([P + "adpopup/button.png"], ui.button, 160, 62)),
        Job("common/turn_phone", emit.image, (["common/img/turn_phone.png"], turn.picture)),
    ]
    out += gate.jobs(Job, emit)
    out += grownups.jobs(Job, emit)
    for suffix in ("", "_en"):
        out += [
            Job("common/privacy_popup" + suffix, emit.image, ([P + "privacy/popup%s.png" % suffix], privacy_panel)),
            Job("common/privacy_form" + suffix, emit.image, ([P + "privacy/form%s.png" % suffix], _form, False)),
            Job("common/privacy_form_select" + suffix, emit.image,
                ([P + "privacy/form_select%s.png" % suffix], _form, True)),
        ]
    for n, width in ((4, 500), (5, 670), (6, 880)):
        out.append(Job("common/option_back_%d" % n, emit.image, ([P + "option/popup_back_%d.png" % n], ui.panel,
                                                                 width, 300)))
    return out
