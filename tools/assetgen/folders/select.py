"""select/: the selection background, home button, the four bus skeletons and the highlight.
select_a-4 is bus 0 (red) ... select_a-1 is bus 3 (yellow)."""
from gen import covers, emit, rigs, ui
from gen.job import Job


def home():
    return ui.round_button(84, ui.ORANGE, "home")


def jobs():
    out = [
        Job("select/back", emit.image, (["select/back.jpg"], covers.select_back), 3),
        Job("select/home", emit.image, (["select/home.png"], home)),
        Job("select/highlight", emit.skeleton, (["select/select_b-1"], rigs.highlight)),
    ]
    for idx in range(4):
        out.append(Job("select/bus%d" % idx, emit.skeleton,
                       (["select/select_a-%d" % (4 - idx)], rigs.select_bus, idx), 3))
    return out
