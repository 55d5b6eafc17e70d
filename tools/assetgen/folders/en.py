"""en/: the ending pictures. Green and blue: ed_<colour>_<day|night>_<cold|nor>; red and yellow:
ed_<colour>_<day|night> (ed_<colour>_night also serves their rain and snow endings). Each picture
fits every ride that selects it (see covers.ending)."""
from gen import covers, emit
from gen.job import Job
from gen.palette import BUSES


def names():
    """(path, bus, night, cold) for every ending picture the game can ask for."""
    out = []
    for idx, b in enumerate(BUSES):
        for time in ("day", "night"):
            if b["snow_cast"]:
                for weather in ("cold", "nor"):
                    out.append(("en/ed_%s_%s_%s.png" % (b["word"], time, weather), idx, time == "night",
                                weather == "cold"))
            else:
                out.append(("en/ed_%s_%s.png" % (b["word"], time), idx, time == "night", False))
    return out


def fits(idx, night, cold):
    """Which rides share the picture: green and blue "nor" serve sunny and rain, red and
    yellow "night" serves a clear night and every rain or snow ride."""
    if BUSES[idx]["snow_cast"]:
        return "own" if cold else ("indoor" if night else "day")
    return "indoor" if night else "own"


def jobs():
    return [Job("en/" + p[3:-4], emit.image, ([p], covers.ending, idx, night, cold, fits(idx, night, cold)), 4)
            for p, idx, night, cold in names()]
