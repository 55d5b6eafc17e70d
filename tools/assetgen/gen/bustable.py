"""The buses, read from the table the game embeds (data/buses.json at the repository root):
colour words, characters, greeting stems, which carry the guests, which have snow casts and
the dashboards. The generator's own look of each bus (palette.BUSES) is keyed by colour."""
import json
import os

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "data", "buses.json")

with open(PATH, encoding="utf-8") as _f:
    BUSES = json.load(_f)["buses"]

COLOURS = [b["colour"] for b in BUSES]
CHARACTERS = [b["character"] for b in BUSES]


def of_colour(colour):
    return next(b for b in BUSES if b["colour"] == colour)
