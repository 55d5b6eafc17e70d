"""Builder for skeleton files in the minimal JSON 3.8 subset, with their atlas and page.

Bones and slots are declared parents-first; each region attachment carries its own image,
which is packed onto one page named after the skeleton. Skeleton space is y up, rotations in
degrees counter-clockwise. Animations hold rotate/translate/scale/attachment/color timelines.
"""
import base64
import hashlib
import json
import math

from . import pack

EASE = (0.25, 0.0, 0.75, 1.0)   # smooth in-out Bezier handles


def _num(v):
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def _curve(key, curve):
    if curve is None:
        return key
    if curve == "stepped":
        key["curve"] = "stepped"
    else:
        key["curve"], key["c2"], key["c3"], key["c4"] = (_num(c) for c in curve)
    return key


class Animation:
    def __init__(self):
        self.bones = {}
        self.slots = {}

    def _bone_tl(self, bone, kind, keys):
        self.bones.setdefault(bone, {})[kind] = keys
        return self

    def rotate(self, bone, keys, curve=EASE):
        """keys: [(time, angle)] or [(time, angle, curve)]."""
        out = []
        for k in keys:
            t, a = k[0], k[1]
            c = k[2] if len(k) > 2 else curve
            out.append(_curve({"time": _num(t), "angle": _num(a)}, c))
        return self._bone_tl(bone, "rotate", out)

    def _xy(self, bone, kind, keys, curve):
        out = []
        for k in keys:
            c = k[3] if len(k) > 3 else curve
            out.append(_curve({"time": _num(k[0]), "x": _num(k[1]), "y": _num(k[2])}, c))
        return self._bone_tl(bone, kind, out)

    def translate(self, bone, keys, curve=EASE):
        return self._xy(bone, "translate", keys, curve)

    def scale(self, bone, keys, curve=EASE):
        return self._xy(bone, "scale", keys, curve)

    def attach(self, slot, keys):
        self.slots.setdefault(slot, {})["attachment"] = [{"time": _num(t), "name": n} for t, n in keys]
        return self

    def color(self, slot, keys, curve=None):
        out = []
        for k in keys:
            c = k[2] if len(k) > 2 else curve
            out.append(_curve({"time": _num(k[0]), "color": k[1]}, c))
        self.slots.setdefault(slot, {})["color"] = out
        return self

    def to_json(self):
        d = {}
        if self.slots:
            d["slots"] = self.slots
        if self.bones:
            d["bones"] = self.bones
        return d


class Skeleton:
    def __init__(self):
        self.bones = [{"name": "root"}]
        self._bone = {"root": self.bones[0]}
        self.slots = []
        self.attachments = {}
        self.images = {}
        self.animations = {}

    def bone(self, name, parent="root", x=0, y=0, rotation=0, sx=1, sy=1):
        b = {"name": name, "parent": parent}
        for k, v, d in (("x", x, 0), ("y", y, 0), ("rotation", rotation, 0), ("scaleX", sx, 1),
                        ("scaleY", sy, 1)):
            if v != d:
                b[k] = _num(v)
        self.bones.append(b)
        self._bone[name] = b
        return name

    def slot(self, name, bone, attachment=None, color=None, additive=False):
        s = {"name": name, "bone": bone}
        if attachment:
            s["attachment"] = attachment
        if color and color.upper() != "FFFFFFFF":
            s["color"] = color
        if additive:
            s["blend"] = "additive"
        self.slots.append(s)
        return name

    def region(self, slot, key, img, x=0, y=0, rotation=0, sx=1, sy=1):
        """Attach an image (RGBA, its pixel size is the attachment size) to a slot."""
        if key in self.images and self.images[key] is not img:
            assert self.images[key].tobytes() == img.tobytes(), key
        self.images[key] = img
        a = {"x": _num(x), "y": _num(y), "rotation": _num(rotation), "width": img.width, "height": img.height}
        if sx != 1:
            a["scaleX"] = _num(sx)
        if sy != 1:
            a["scaleY"] = _num(sy)
        self.attachments.setdefault(slot, {})[key] = a

    def place(self, slot, key, full, origin):
        """Attach the visible part of a full-size drawing whose skeleton origin lies at the
        image point origin; the slot's bone must be unrotated and unscaled in the setup pose."""
        box = full.getchannel("A").getbbox() or (0, 0, 2, 2)
        part = full.crop(box)
        cx = (box[0] + box[2]) / 2 - origin[0]
        cy = origin[1] - (box[1] + box[3]) / 2
        bx, by = self.setup_position(self._slot_bone(slot))
        self.region(slot, key, part, cx - bx, cy - by)

    def _slot_bone(self, slot):
        return next(s["bone"] for s in self.slots if s["name"] == slot)

    def setup_position(self, bone):
        x = y = 0
        while bone:
            b = self._bone[bone]
            x, y = x + b.get("x", 0), y + b.get("y", 0)
            bone = b.get("parent")
        return x, y

    def anim(self, name):
        a = Animation()
        self.animations[name] = a
        return a

    # -- setup bounds ----------------------------------------------------------------
    def _world(self):
        world = {}
        for b in self.bones:
            r = math.radians(b.get("rotation", 0))
            sx, sy = b.get("scaleX", 1), b.get("scaleY", 1)
            la, lb = math.cos(r) * sx, math.cos(r + math.pi / 2) * sy
            lc, ld = math.sin(r) * sx, math.sin(r + math.pi / 2) * sy
            if "parent" in b:
                pa, pb, pc, pd, px, py = world[b["parent"]]
            else:
                pa, pb, pc, pd, px, py = 1, 0, 0, 1, 0, 0
            x, y = b.get("x", 0), b.get("y", 0)
            world[b["name"]] = (pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld,
                                pa * x + pb * y + px, pc * x + pd * y + py)
        return world

    def bounds(self):
        world = self._world()
        xs, ys = [], []
        for s in self.slots:
            key = s.get("attachment")
            if not key:
                continue
            a = self.attachments[s["name"]][key]
            wa, wb, wc, wd, wx, wy = world[s["bone"]]
            t = math.radians(a["rotation"])
            for qx, qy in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
                qx, qy = qx * a["width"] / 2 * a.get("scaleX", 1), qy * a["height"] / 2 * a.get("scaleY", 1)
                rx = qx * math.cos(t) - qy * math.sin(t) + a["x"]
                ry = qx * math.sin(t) + qy * math.cos(t) + a["y"]
                xs.append(wa * rx + wb * ry + wx)
                ys.append(wc * rx + wd * ry + wy)
        return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)

    # -- output ----------------------------------------------------------------------
    def write(self, writer, base):
        """Writes base.json, base.atlas and base.png (base relative to the output root)."""
        page_name = base.rsplit("/", 1)[-1] + ".png"
        page, items = pack.pack(sorted(self.images.items()), trim=False, rotate=False)
        writer.png(base + ".png", page)
        writer.text(base + ".atlas", pack.spine_atlas(items, page_name, page.size))
        x, y, w, h = self.bounds()
        doc = {
            "skeleton": {"hash": "", "spine": "3.8.99", "x": _num(x), "y": _num(y), "width": _num(w),
                         "height": _num(h)},
            "bones": self.bones,
            "slots": self.slots,
            "skins": [{"name": "default", "attachments": self.attachments}],
            "animations": {k: v.to_json() for k, v in sorted(self.animations.items())},
        }
        body = json.dumps(doc, ensure_ascii=False, separators=(",", ":"), sort_keys=False)
        digest = hashlib.sha1(body.encode("utf-8")).digest()
        doc["skeleton"]["hash"] = base64.b64encode(digest).decode("ascii").rstrip("=")
        writer.text(base + ".json", json.dumps(doc, ensure_ascii=False, indent=1) + "\n")
