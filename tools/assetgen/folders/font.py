"""font/: the caption font of the play scenes (a rounded Korean face from Debian's Nanum)."""
from gen.job import Job

NANUM = "/usr/share/fonts/truetype/nanum/"


def _copy(w, rel, src):
    w.copy(rel, src)


def jobs():
    return [Job("font/caption", _copy, ("font/BMJUA_ttf.ttf", NANUM + "NanumSquareRoundB.ttf"))]
