"""Texture packing and the two atlas text formats.

pack() places named images on one page with a shelf packer (optionally trimming transparent
borders and turning tall frames by 90 degrees); sprite_plist() writes the sprite-sheet property
list (format 2 or 3) and spine_atlas() the skeleton atlas in its legacy form.
"""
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
    best = None
    for page_w in (128, 256, 512, 1024, 2048, 4096):
        used_h = _shelves(items, page_w)
        if used_h is None:
            continue
        page_h = 64
        while page_h < used_h:
            page_h *= 2
        if page_h > 4096:
            continue
        # squarest page first, then the smallest: long thin pages waste texture memory
        score = (max(page_w, page_h), page_w * page_h)
        if best is None or score < best[0]:
            best = (score, page_w, page_h)
    _, page_w, page_h = best
    _shelves(items, page_w)
    page = Image.new("RGBA", (page_w, page_h), (0, 0, 0, 0))
    for p in items:
        piece = p.img.rotate(-90, expand=True) if p.rotated else p.img
        page.paste(piece, (p.x, p.y))
    items.sort(key=lambda p: p.name)
    return page, items


def _esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def sprite_plist(items, texture_name, page_size, fmt=2):
    """Sprite-frame property list; keys sorted, integer geometry."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '  <key>frames</key>', '  <dict>']
    for p in items:
        # Exact form of cr.x + w/2 - Sw/2 with both halves of the same parity.
        ox = (2 * p.crop_x + p.w - p.src_w) // 2
        oy = (p.src_h - 2 * p.crop_y - p.h) // 2
        rect = "{{%d,%d},{%d,%d}}" % (p.x, p.y, p.w, p.h)
        out.append("    <key>%s</key>" % _esc(p.name))
        out.append("    <dict>")
        if fmt == 2:
            out.append("      <key>frame</key><string>%s</string>" % rect)
            out.append("      <key>offset</key><string>{%d,%d}</string>" % (ox, oy))
            out.append("      <key>rotated</key><%s/>" % ("true" if p.rotated else "false"))
            out.append("      <key>sourceColorRect</key><string>{{%d,%d},{%d,%d}}</string>"
                       % (p.crop_x, p.crop_y, p.w, p.h))
            out.append("      <key>sourceSize</key><string>{%d,%d}</string>" % (p.src_w, p.src_h))
        else:
            out.append("      <key>aliases</key><array/>")
            out.append("      <key>spriteOffset</key><string>{%d,%d}</string>" % (ox, oy))
            out.append("      <key>spriteSize</key><string>{%d,%d}</string>" % (p.w, p.h))
            out.append("      <key>spriteSourceSize</key><string>{%d,%d}</string>" % (p.src_w, p.src_h))
            out.append("      <key>textureRect</key><string>%s</string>" % rect)
            out.append("      <key>textureRotated</key><%s/>" % ("true" if p.rotated else "false"))
        out.append("    </dict>")
    out += ["  </dict>", "  <key>metadata</key>", "  <dict>",
            "    <key>format</key><integer>%d</integer>" % fmt]
    if fmt == 3:
        out.append("    <key>pixelFormat</key><string>RGBA8888</string>")
        out.append("    <key>premultiplyAlpha</key><false/>")
    out += ["    <key>realTextureFileName</key><string>%s</string>" % _esc(texture_name),
            "    <key>size</key><string>{%d,%d}</string>" % page_size,
            "    <key>textureFileName</key><string>%s</string>" % _esc(texture_name),
            "  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out)


def spine_atlas(items, page_name, page_size):
    """Legacy-form skeleton atlas: one page, every field on every region, no rotation."""
    lines = [page_name, "size: %d,%d" % page_size, "format: RGBA8888", "filter: Linear,Linear",
             "repeat: none"]
    for p in items:
        assert not p.rotated and p.crop_x == 0 and p.crop_y == 0 and (p.w, p.h) == (p.src_w, p.src_h)
        lines += [p.name, "  rotate: false", "  xy: %d, %d" % (p.x, p.y), "  size: %d, %d" % (p.w, p.h),
                  "  orig: %d, %d" % (p.w, p.h), "  offset: 0, 0", "  index: -1"]
    return "\n".join(lines) + "\n"
