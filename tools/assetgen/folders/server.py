"""server/: demo pictures for the development server (promotions, icons).
Promotion pictures are 720 x 460 and carry no words: they serve both languages. The
cross-promotion popup draws its caption 396 up, on the band kept for it there; the event
popup draws none, so event pictures have bunting instead. Buttons hang at the bottom edge."""
from PIL import Image, ImageChops, ImageDraw

from gen import bus, emit, scenery
from gen.canvas import Canvas
from gen.job import Job
from gen.palette import BUSES


def promo(kind):
    c = Canvas(720, 460, ss=2)
    top, bottom = {1: ((255, 200, 120), (255, 150, 170)), 2: ((140, 210, 255), (190, 160, 255)),
                   3: ((170, 230, 140), (100, 200, 200))}[kind]
    c.rect(0, 0, 720, 460, top, r=36, outline=None)
    c.vgradient(0, 120, 720, 440, top, bottom)
    c.rect(4, 4, 716, 456, None, r=36, outline=(255, 255, 255), width=6)
    if kind == 3:
        c.rect(40, 24, 680, 104, (0, 0, 0, 60), r=30, outline=None)
    else:
        scenery.bunting(c, [(20, 30), (200, 70), (360, 40), (520, 70), (700, 30)], 20, 14, (255, 255, 255))
    scenery.sparkles(c, 720, 460, kind, 24, (255, 255, 255))
    c.paste(bus.picture(kind % 4, "happy", "open"), 220, 120, 0.7)
    if kind == 3:
        # the other app is a puzzle game: a few bright pieces around the bus
        for x, y, col in ((120, 250, (255, 120, 120)), (600, 230, (255, 210, 80)), (150, 380, (120, 190, 255)),
                          (580, 370, (180, 140, 240))):
            c.rect(x - 34, y - 34, x + 34, y + 34, col, r=10, width=4)
            c.circle(x + 34, y, 13, col, outline=None)
            c.circle(x, y - 34, 13, col, outline=None)
    else:
        for i, b in enumerate(BUSES):
            c.circle(240 + i * 80, 418, 20, b["body"], width=4)
    # Nothing outside the white rounded frame: the sky's gradient is square and would show past
    # the frame's corners.
    img = c.result()
    mask = Image.new("L", (img.width * 4, img.height * 4), 0)
    ImageDraw.Draw(mask).rounded_rectangle((4, 4, img.width * 4 - 5, img.height * 4 - 5), radius=36 * 4, fill=255)
    mask = mask.resize(img.size, Image.LANCZOS)
    img.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
    return img


def icon(kind):
    c = Canvas(100, 100)
    if kind == "more":
        c.rect(4, 4, 96, 96, (255, 190, 80), r=24, width=3)
        for i in range(2):
            for j in range(2):
                c.rect(20 + i * 34, 20 + j * 34, 46 + i * 34, 46 + j * 34, (255, 255, 255), r=8, outline=None)
    else:
        c.rect(4, 14, 96, 86, (240, 70, 70), r=22, width=3)
        c.poly([(40, 32), (40, 68), (70, 50)], (255, 255, 255), outline=None)
    return c.result()


def jobs():
    return [
        Job("server/event_1", emit.image, (["server/event_1.png"], promo, 1), 2),
        Job("server/event_2", emit.image, (["server/event_2.png"], promo, 2), 2),
        Job("server/popup_1", emit.image, (["server/popup_1.png"], promo, 3), 2),
        Job("server/icon_more", emit.image, (["server/icon_more.png"], icon, "more")),
        Job("server/icon_youtube", emit.image, (["server/icon_youtube.png"], icon, "youtube")),
    ]
