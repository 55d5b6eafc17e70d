"""select/: the selection background, home button, the bus skeletons (named in the bus table)
and the highlight."""
from gen import bustable, covers, emit, rigs, ui
from gen.job import Job


def home():
    return ui.round_button(84, ui.ORANGE, "home")


def jobs():
    out = [
        Job("select/back", emit.image, (["select/back.jpg"], covers.select_back), 3),
        Job("select/home", emit.image, (["select/home.png"], home)),
        Job("select/highlight", emit.skeleton, (["select/select_b-1"], rigs.highlight)),
    ]
    for idx, b in enumerate(bustable.BUSES):
        out.append(Job("select/bus%d" % idx, emit.skeleton, ([b["select"]["skeleton"]], rigs.select_bus, idx), 3))
    return out
