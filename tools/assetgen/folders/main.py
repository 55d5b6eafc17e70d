"""main/: the main menu background, start bar and the animated group of buses."""
from gen import covers, emit, rigs, ui
from gen.job import Job


def start_bar():
    return ui.button(220, 110, ui.GREEN, glyph="play")


def jobs():
    return [
        Job("main/back", emit.image, (["main/bus_main_back.jpg"], covers.menu_back), 4),
        Job("main/start_bar", emit.image, (["main/start_bar.png"], start_bar)),
        Job("main/bus_main", emit.skeleton, (["main/bus_main"], rigs.menu_buses), 3),
    ]
