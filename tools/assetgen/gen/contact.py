"""Contact sheets: one labelled grid of every picture per top-level folder, posed skeletons
per folder, and whole-screen mock-ups (stages.png), for review.

A sheet is redrawn only when the bytes of one of its files changed.
"""
import hashlib
import os
from concurrent.futures import ProcessPoolExecutor

from PIL import Image, ImageDraw

from . import preview, scenes, stages
from .canvas import font

CELL_W, CELL_H, THUMB_H, COLS = 200, 170, 140, 8


def _folder(rel):
    return rel.split("/", 1)[0] if "/" in rel else "_root"


def _sheet(args):
    out, folder, files = args
    rows = (len(files) + COLS - 1) // COLS
    sheet = Image.new("RGB", (CELL_W * COLS, CELL_H * rows), (236, 236, 240))
    d = ImageDraw.Draw(sheet)
    f = font(11)
    for i, rel in enumerate(files):
        x, y = (i % COLS) * CELL_W, (i // COLS) * CELL_H
        with Image.open(os.path.join(out, rel)) as src:
            im = src.convert("RGBA")
        label = "%s %dx%d" % (rel.split("/", 1)[-1] if folder != "_root" else rel, im.width, im.height)
        im.thumbnail((CELL_W - 8, THUMB_H - 4))
        checker = Image.new("RGBA", im.size, (200, 200, 205, 255))
        cd = ImageDraw.Draw(checker)
        for cy in range(0, im.height, 8):
            for cx in range((cy // 8) % 2 * 8, im.width, 16):
                cd.rectangle([cx, cy, cx + 7, cy + 7], fill=(170, 170, 178, 255))
        checker.alpha_composite(im)
        sheet.paste(checker.convert("RGB"), (x + (CELL_W - im.width) // 2, y + 2 + (THUMB_H - im.height) // 2))
        while d.textlength(label, font=f) > CELL_W - 4 and len(label) > 4:
            label = "…" + label[2:]
        d.text((x + CELL_W // 2, y + THUMB_H + 12), label, font=f, fill=(30, 30, 40), anchor="mm")
    path = os.path.join(out, "_contact", folder + ".png")
    sheet.save(path, "PNG", compress_level=6)
    return folder


def _skeleton_sheet(args):
    out, folder, bases = args
    preview.sheet(out, bases, os.path.join(out, "_contact", folder + ".png"))
    return folder


def update(out, produced, previous, workers):
    """Picture sheets per folder and skeleton sheets ("skeletons_<folder>") of posed animations."""
    groups = {}
    for rel in produced:
        if rel.endswith((".png", ".jpg")):
            groups.setdefault(_folder(rel), []).append(rel)
    present = set(produced)
    for rel in produced:
        # the English resource folder holds the same skeletons as the Korean one
        if rel.endswith(".json") and rel[:-5] + ".atlas" in present and not rel.startswith("game0_0_en/"):
            groups.setdefault("skeletons_" + _folder(rel), []).append(rel[:-5])
    digests, todo = {}, []
    for folder, files in sorted(groups.items()):
        h = hashlib.sha256()
        for rel in files:
            h.update(rel.encode())
            for f in ([rel] if not folder.startswith("skeletons_") else [rel + ".json", rel + ".atlas", rel + ".png"]):
                with open(os.path.join(out, f), "rb") as fh:
                    h.update(hashlib.sha256(fh.read()).digest())
        digests[folder] = h.hexdigest()
        if previous.get(folder) != digests[folder] or not os.path.exists(
                os.path.join(out, "_contact", folder + ".png")):
            todo.append((out, folder, files))
    screens = os.path.join(out, "_contact", "stages.png")
    mockup_paths = {n: os.path.join(out, "_contact", n + ".png") for n in scenes.SHEETS}
    if todo or not all(os.path.exists(p) for p in [screens, *mockup_paths.values()]):
        # every sheet job saves into it, and the pool starts them in any order
        os.makedirs(os.path.join(out, "_contact"), exist_ok=True)
        with ProcessPoolExecutor(max_workers=workers) as pool:
            pics = [t for t in todo if not t[1].startswith("skeletons_")]
            rigs = [t for t in todo if t[1].startswith("skeletons_")]
            mockups = [pool.submit(stages.sheet, out, screens)]
            mockups += [pool.submit(scenes.sheet, out, n, p) for n, p in mockup_paths.items()]
            list(pool.map(_sheet, pics))
            list(pool.map(_skeleton_sheet, rigs))
            for m in mockups:
                m.result()
    return digests
