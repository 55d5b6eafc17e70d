"""Texture packing and the two atlas text formats.

pack() places named images on one page with a shelf packer (optionally trimming transparent
borders and turning tall frames by 90 degrees); sprite_plist() writes the sprite-sheet property
list (format 2 or 3) and spine_atlas() the skeleton atlas in its legacy form.
"""
import plistlib

from PIL import Image

PAD = 2


class Placed:
    __slots__ = ("name", "img", "x", "y", "w", "h", "rotated", "src_w", "src_h", "crop_x", "crop_y")


def _trim(img, keep_parity):
    box = img.getchannel("A").getbbox()
    sw, sh = img.size
    if box is None:
        box = (0, 0, 1, 1)
    x0, y0, x1, y1 = box
    if keep_parity:
        # Integer offsets need the trimmed and source sizes to share parity.
        # One side can always grow: a box touching both edges already has the parity.
        if (x1 - x0) % 2 != sw % 2:
            x1, x0 = (x1 + 1, x0) if x1 < sw else (x1, x0 - 1)
        if (y1 - y0) % 2 != sh % 2:
            y1, y0 = (y1 + 1, y0) if y1 < sh else (y1, y0 - 1)
    return img.crop((x0, y0, x1, y1)), x0, y0


def _round4(n):
    return (n + 3) // 4 * 4


def _shelves(items, page_w):
    x = y = PAD
    shelf_h = 0
    for it in items:
        fw, fh = (it.h, it.w) if it.rotated else (it.w, it.h)
        if x + fw + PAD > page_w:
            x, y = PAD, y + shelf_h + PAD
            shelf_h = 0
        if fw + 2 * PAD > page_w:
            return None
        it.x, it.y = x, y
        x += fw + PAD
        shelf_h = max(shelf_h, fh)
    return y + shelf_h + PAD


def pack(images, trim=False, rotate=False):
    """images: list of (name, RGBA image). Returns (page image, [Placed])."""
    items = []
    for name, img in images:
        p = Placed()
        p.name = name
        p.src_w, p.src_h = img.size
        if trim:
            p.img, p.crop_x, p.crop_y = _trim(img, keep_parity=True)
        else:
            p.img, p.crop_x, p.crop_y = img, 0, 0
        p.w, p.h = p.img.size
        p.rotated = bool(rotate and p.h > p.w * 1.25)
        items.append(p)
    items.sort(key=lambda p: (-(p.w if p.rotated else p.h), p.name))
    # Power-of-two pages, squarest first, then the smallest: long thin pages waste texture
    # memory. A page cut to what is used (sides rounded up to four) replaces that when it
    # saves a quarter or more: a single picture just over a power of two (1024 + padding)
    # would otherwise take a page four times its size.
    widest = max((p.h if p.rotated else p.w) for p in items) + 2 * PAD
    best = tight = None
    for page_w in sorted({128, 256, 512, 1024, 2048, 4096, _round4(widest)}):
        used_h = _shelves(items, page_w)
        if used_h is None:
            continue
        page_h = 64
        while page_h < used_h:
            page_h *= 2
        candidates = [(page_h, page_w & (page_w - 1) == 0), (_round4(used_h), False)]
        for h, power_of_two in candidates:
            if h > 4096:
                continue
            score = (max(page_w, h), page_w * h)
            if power_of_two and (best is None or score < best[0]):
                best = (score, page_w, h)
            if not power_of_two and (tight is None or score < tight[0]):
                tight = (score, page_w, h)
    if best is None or (tight and tight[0][0] <= best[0][0] and tight[0][1] * 4 <= best[0][1] * 3):
        best = tight
    _, page_w, page_h = best
    _shelves(items, page_w)
    page = Image.new("RGBA", (page_w, page_h), (0, 0, 0, 0))
    for p in items:
        piece = p.img.rotate(-90, expand=True) if p.rotated else p.img
        page.paste(piece, (p.x, p.y))
    items.sort(key=lambda p: p.name)
    return page, items


def sprite_plist(items, texture_name, page_size, fmt=2):
    """Sprite-frame property list (bytes); keys sorted, integer geometry."""
    frames = {}
    for p in items:
        # Exact form of cr.x + w/2 - Sw/2 with both halves of the same parity.
        ox = (2 * p.crop_x + p.w - p.src_w) // 2
        oy = (p.src_h - 2 * p.crop_y - p.h) // 2
        rect = "{{%d,%d},{%d,%d}}" % (p.x, p.y, p.w, p.h)
        if fmt == 2:
            frames[p.name] = {
                "frame": rect,
                "offset": "{%d,%d}" % (ox, oy),
                "rotated": p.rotated,
                "sourceColorRect": "{{%d,%d},{%d,%d}}" % (p.crop_x, p.crop_y, p.w, p.h),
                "sourceSize": "{%d,%d}" % (p.src_w, p.src_h),
            }
        else:
            frames[p.name] = {
                "aliases": [],
                "spriteOffset": "{%d,%d}" % (ox, oy),
                "spriteSize": "{%d,%d}" % (p.w, p.h),
                "spriteSourceSize": "{%d,%d}" % (p.src_w, p.src_h),
                "textureRect": rect,
                "textureRotated": p.rotated,
            }
    metadata = {"format": fmt, "realTextureFileName": texture_name,
                "size": "{%d,%d}" % page_size, "textureFileName": texture_name}
    if fmt == 3:
        metadata.update(pixelFormat="RGBA8888", premultiplyAlpha=False)
    return plistlib.dumps({"frames": frames, "metadata": metadata}, sort_keys=True)


def spine_atlas(items, page_name, page_size):
    """Legacy-form skeleton atlas: one page, every field on every region, no rotation."""
    lines = [page_name, "size: %d,%d" % page_size, "format: RGBA8888", "filter: Linear,Linear",
             "repeat: none"]
    for p in items:
        assert not p.rotated and p.crop_x == 0 and p.crop_y == 0 and (p.w, p.h) == (p.src_w, p.src_h)
        lines += [p.name, "  rotate: false", "  xy: %d, %d" % (p.x, p.y), "  size: %d, %d" % (p.w, p.h),
                  "  orig: %d, %d" % (p.w, p.h), "  offset: 0, 0", "  index: -1"]
    return "\n".join(lines) + "\n"
