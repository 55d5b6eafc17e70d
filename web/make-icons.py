#!/usr/bin/python3
"""The page's app icons: the yellow bus of the selection scene (its body with its eyes,
cut from the skeleton's atlas page by region name) on a round-cornered sky square, with
the margin that home screens crop from "maskable" icons.

    make-icons.py ASSET_DIR OUT_DIR       writes icon-192.png and icon-512.png
"""
import os
import sys

from PIL import Image, ImageDraw


def regions(atlas_path):
    """name -> (x, y, w, h) of an unrotated region of a one-page atlas."""
    found, name = {}, None
    with open(atlas_path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    for line in lines[1:]:
        if line and not line.startswith(" ") and ":" not in line:
            name = line.strip()
        elif name and line.strip().startswith(("xy:", "size:")):
            key, value = line.strip().split(":", 1)
            x, y = (int(v) for v in value.split(","))
            found.setdefault(name, {})[key] = (x, y)
    return {n: r["xy"] + r["size"] for n, r in found.items() if "xy" in r and "size" in r}


def main(asset_dir, out_dir):
    base = os.path.join(asset_dir, "select", "select_a-1")
    page = Image.open(base + ".png").convert("RGBA")
    parts = regions(base + ".atlas")

    def cut(name):
        x, y, w, h = parts[name]
        return page.crop((x, y, x + w, y + h))

    bus = cut("body")
    eyes = cut("eyes")
    bus.alpha_composite(eyes, ((bus.width - eyes.width) // 2, int(bus.height * 0.24)))
    for size in (192, 512):
        icon = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        ImageDraw.Draw(icon).rounded_rectangle((0, 0, size - 1, size - 1), radius=size // 6,
                                               fill=(143, 211, 255, 255))
        inner = int(size * 0.72)  # inside the maskable safe zone
        picture = bus.resize((inner, inner), Image.LANCZOS)
        icon.alpha_composite(picture, ((size - inner) // 2, (size - inner) // 2))
        icon.save(os.path.join(out_dir, "icon-%d.png" % size))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
