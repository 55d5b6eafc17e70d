"""A small independent reader of the generated skeletons, for review sheets.

It reads the .json and .atlas back (not the builder's objects), poses a skeleton at a time of
an animation (linear or stepped keys; Bezier handles are ignored) and draws the region
attachments with their slot colours. Rows of poses show that each animation moves.
"""
import json
import math
import os

from PIL import Image, ImageDraw

from .canvas import font


def _atlas(path):
    regions, page = {}, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    cur = None
    for raw in lines:
        line = raw.strip()
        if not line:
            page = None
            continue
        if ":" in line:
            k, v = (s.strip() for s in line.split(":", 1))
            if cur is not None and k in ("xy", "size"):
                cur[k] = tuple(int(n) for n in v.split(","))
            continue
        if page is None:
            with Image.open(os.path.join(os.path.dirname(path), line)) as im:
                page = im.convert("RGBA")
            cur = None
        else:
            cur = regions[line] = {"page": page}
    return {k: r["page"].crop((r["xy"][0], r["xy"][1], r["xy"][0] + r["size"][0], r["xy"][1] + r["size"][1]))
            for k, r in regions.items()}


def _value(keys, t, fields, default):
    if not keys:
        return default
    if t <= keys[0].get("time", 0):
        return tuple(keys[0].get(f, d) for f, d in zip(fields, default))
    for a, b in zip(keys, keys[1:]):
        if a.get("time", 0) <= t < b.get("time", 0):
            if a.get("curve") == "stepped":
                return tuple(a.get(f, d) for f, d in zip(fields, default))
            u = (t - a["time"]) / (b["time"] - a["time"])
            out = []
            for f, d in zip(fields, default):
                va, vb = a.get(f, d), b.get(f, d)
                if f == "angle":
                    dv = vb - va
                    dv -= 360 * math.ceil(dv / 360 - 0.5)
                    vb = va + dv
                out.append(va + (vb - va) * u)
            return tuple(out)
    return tuple(keys[-1].get(f, d) for f, d in zip(fields, default))


def _rgba(hexs):
    return tuple(int(hexs[i:i + 2], 16) / 255 for i in (0, 2, 4, 6))


def _color(keys, t):
    if not keys:
        return None
    cols = [dict(time=k.get("time", 0), curve=k.get("curve"), **dict(zip("rgba", _rgba(k["color"])))) for k in keys]
    return _value(cols, t, "rgba", (1, 1, 1, 1))


def load(base):
    with open(base + ".json", encoding="utf-8") as f:
        return json.load(f), _atlas(base + ".atlas")


def render(doc, regions, anim=None, t=0.0, size=150, native=False):
    """native=True draws at scale 1 on a square canvas whose centre is the skeleton origin."""
    sk = doc["skeleton"]
    a = doc.get("animations", {}).get(anim, {}) if anim else {}
    world = {}
    for b in doc["bones"]:
        tl = a.get("bones", {}).get(b["name"], {})
        rot = b.get("rotation", 0) + _value(tl.get("rotate"), t, ("angle",), (0,))[0]
        dx, dy = _value(tl.get("translate"), t, ("x", "y"), (0, 0))
        sx, sy = _value(tl.get("scale"), t, ("x", "y"), (1, 1))
        sx, sy = b.get("scaleX", 1) * sx, b.get("scaleY", 1) * sy
        r = math.radians(rot)
        la, lb = math.cos(r) * sx, math.cos(r + math.pi / 2) * sy
        lc, ld = math.sin(r) * sx, math.sin(r + math.pi / 2) * sy
        pa, pb, pc, pd, px, py = world[b["parent"]] if "parent" in b else (1, 0, 0, 1, 0, 0)
        x, y = b.get("x", 0) + dx, b.get("y", 0) + dy
        world[b["name"]] = (pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld,
                            pa * x + pb * y + px, pc * x + pd * y + py)
    margin = 0.15
    span = max(sk["width"], sk["height"]) * (1 + 2 * margin)
    k = size / span
    cx, cy = sk["x"] + sk["width"] / 2, sk["y"] + sk["height"] / 2
    skin = doc["skins"][0]["attachments"]
    if native:
        k, cx, cy = 1.0, 0.0, 0.0
        # the setup bounds leave out attachments an animation shows (an umbrella, say)
        reach = max(abs(sk["x"]), abs(sk["y"]), abs(sk["x"] + sk["width"]), abs(sk["y"] + sk["height"]))
        for s in doc["slots"]:
            bx, by = world[s["bone"]][4:]
            for att in skin.get(s["name"], {}).values():
                reach = max(reach, math.hypot(bx + att.get("x", 0), by + att.get("y", 0))
                            + math.hypot(att["width"], att["height"]) / 2)
        size = int(2 * reach + 4)
    out = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    for s in doc["slots"]:
        stl = a.get("slots", {}).get(s["name"], {})
        name = s.get("attachment")
        if stl.get("attachment"):
            keys = [kk for kk in stl["attachment"] if kk.get("time", 0) <= t]
            name = keys[-1]["name"] if keys else name
        if not name:
            continue
        att = skin[s["name"]][name]
        img = regions[name]
        col = _color(stl.get("color"), t) or _rgba(s.get("color", "FFFFFFFF"))
        wa, wb, wc, wd, wx, wy = world[s["bone"]]
        th = math.radians(att.get("rotation", 0))
        asx, asy = att.get("scaleX", 1), att.get("scaleY", 1)
        # image pixel (u, v) -> attachment space -> bone -> world -> preview pixels (y down)
        w, h = att["width"], att["height"]
        m = []
        for u, v in ((0, 0), (1, 0), (0, 1)):
            qx, qy = (u * w - w / 2) * asx, (h / 2 - v * h) * asy
            rx, ry = qx * math.cos(th) - qy * math.sin(th) + att["x"], qx * math.sin(th) + qy * math.cos(th) + att["y"]
            X, Y = wa * rx + wb * ry + wx, wc * rx + wd * ry + wy
            m.append(((X - cx) * k + size / 2, (cy - Y) * k + size / 2))
        (x0, y0), (x1, y1), (x2, y2) = m
        # forward map of unit image axes; PIL wants output -> input, so invert it
        ax, ay, bx, by = (x1 - x0) / w, (y1 - y0) / w, (x2 - x0) / h, (y2 - y0) / h
        det = ax * by - bx * ay
        if abs(det) < 1e-9:
            continue
        ia, ib, ic, id_ = by / det, -bx / det, -ay / det, ax / det
        coeffs = (ia, ib, -(ia * x0 + ib * y0), ic, id_, -(ic * x0 + id_ * y0))
        layer = img.transform((size, size), Image.AFFINE, coeffs, resample=Image.BILINEAR)
        if col != (1, 1, 1, 1):
            r_, g_, b_, al = layer.split()
            r_, g_, b_ = (ch.point(lambda v, f=f: int(v * f)) for ch, f in zip((r_, g_, b_), col[:3]))
            al = al.point(lambda v, f=col[3]: int(v * f))
            layer = Image.merge("RGBA", (r_, g_, b_, al))
        out.alpha_composite(layer)
    return out


def sheet(out_dir, bases, path, cell=150, frames=3):
    """One row per skeleton: the setup pose, then each animation at a few times."""
    rows = []
    for base in bases:
        doc, regions = load(os.path.join(out_dir, base))
        cells = [("setup", render(doc, regions, None, 0, cell))]
        for name, anim in sorted(doc.get("animations", {}).items()):
            times = [k["time"] for tl in anim.get("bones", {}).values() for ks in tl.values() for k in ks]
            times += [k["time"] for tl in anim.get("slots", {}).values() for ks in tl.values() for k in ks]
            dur = max(times) if times else 0
            for i in range(frames):
                t = dur * i / frames
                cells.append(("%s @%.2f" % (name, t), render(doc, regions, name, t, cell)))
        rows.append((base, cells))
    cols = max(len(c) for _, c in rows)
    img = Image.new("RGB", (cols * cell, len(rows) * (cell + 30)), (236, 236, 240))
    d = ImageDraw.Draw(img)
    f = font(11)
    for j, (base, cells) in enumerate(rows):
        y = j * (cell + 30)
        d.text((4, y + 2), base, font=f, fill=(20, 20, 30))
        for i, (label, im) in enumerate(cells):
            bg = Image.new("RGBA", im.size, (205, 215, 230, 255))
            bg.alpha_composite(im)
            img.paste(bg.convert("RGB"), (i * cell, y + 16))
            d.text((i * cell + cell // 2, y + cell + 22), label, font=f, fill=(20, 20, 30), anchor="mm")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", compress_level=6)
