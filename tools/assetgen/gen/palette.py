"""The colours and the bus characters every picture shares."""
from . import bustable

INK = (72, 42, 20, 255)          # text brown used by the popups
CREAM = (255, 246, 222, 255)
WHITE = (255, 255, 255, 255)
SKY_DAY = ((120, 200, 255), (200, 236, 255))
SKY_CLOUD = ((150, 170, 196), (205, 214, 226))
SKY_NIGHT = ((22, 30, 78), (60, 70, 140))
GRASS = (128, 204, 92)
GRASS_NIGHT = (50, 92, 70)
ROAD = (112, 116, 128)
ROAD_NIGHT = (62, 64, 84)
WINDOW = (170, 226, 255)

# Each bus's look, by its colour word; a bus of the table needs one here.
LOOKS = {
    "red": dict(body=(240, 86, 74), trim=(255, 214, 102), face="grin"),
    "green": dict(body=(92, 196, 98), trim=(255, 244, 150), face="wink"),
    "blue": dict(body=(72, 150, 236), trim=(255, 226, 120), face="gentle"),
    "yellow": dict(body=(255, 204, 52), trim=(255, 128, 96), face="wow"),
}

# index = the player's bus number, in the order of the bus table
BUSES = [dict(word=b["colour"], voice=b["character"], guests=b["guests"], snow_cast=b["snowCast"],
              **LOOKS[b["colour"]]) for b in bustable.BUSES]

PASTELS = [(255, 170, 170), (255, 210, 140), (255, 240, 150), (170, 230, 160), (150, 210, 255),
           (200, 170, 255), (255, 180, 220)]
SKIN = [(255, 220, 190), (236, 188, 150), (200, 150, 110), (150, 105, 75)]
HAIR = [(70, 46, 30), (30, 30, 36), (200, 140, 60), (150, 70, 40), (230, 200, 120)]
