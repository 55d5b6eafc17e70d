"""card/: road cards 1-1..1-7 and cabin cards 2-1..2-6, each plain, "_p" and "_snow"."""
from gen import cards, emit
from gen.job import Job

SETS = (("road", 1, 7), ("cabin", 2, 6))


def jobs():
    out = []
    for stage, prefix, count in SETS:
        for n in range(1, count + 1):
            for variant in ("", "p", "snow"):
                name = "card/%d-%d%s.png" % (prefix, n, "_" + variant if variant else "")
                out.append(Job("card/%d-%d%s" % (prefix, n, variant), emit.image,
                               ([name], cards.card, stage, n, variant), 2))
    return out
