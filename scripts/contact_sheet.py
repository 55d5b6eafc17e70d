"""One labelled contact sheet of a folder of screenshots, in name order: the review sheet of
one run of scripts/review-sheets.sh. Usage: contact_sheet.py FOLDER OUT.png TITLE"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

COLS, THUMB_W = 4, 420


def main(folder, out, title):
    shots = sorted(f for f in os.listdir(folder) if f.endswith(".png")) if os.path.isdir(folder) else []
    if not shots:
        print("contact_sheet: no screenshots in %s" % folder, file=sys.stderr)
        return 1
    with Image.open(os.path.join(folder, shots[0])) as first:
        thumb_h = round(THUMB_W * first.height / first.width)
    cell_h = thumb_h + 24
    rows = (len(shots) + COLS - 1) // COLS
    sheet = Image.new("RGB", (COLS * (THUMB_W + 8) + 8, rows * cell_h + 40), (236, 236, 240))
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype("DejaVuSans.ttf", 14)
        big = ImageFont.truetype("DejaVuSans-Bold.ttf", 18)
    except OSError:
        font = big = ImageFont.load_default()
    draw.text((8, 10), title, font=big, fill=(30, 30, 40))
    for i, name in enumerate(shots):
        x, y = 8 + (i % COLS) * (THUMB_W + 8), 40 + (i // COLS) * cell_h
        with Image.open(os.path.join(folder, name)) as shot:
            sheet.paste(shot.convert("RGB").resize((THUMB_W, thumb_h), Image.LANCZOS), (x, y))
        draw.text((x, y + thumb_h + 4), os.path.splitext(name)[0], font=font, fill=(30, 30, 40))
    sheet.save(out, "PNG", compress_level=6)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
