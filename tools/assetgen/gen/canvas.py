"""Supersampled drawing surface for the flat picture-book style.

Coordinates are design pixels with y down; shapes are drawn at SS times the size and
reduced once, which gives the soft, anti-aliased edges of the style. Outlines default to a
darker shade of the fill so every shape carries the same soft contour.
"""
import math

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_BOLD = "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"
SS = 3


def rgba(c, a=None):
    if isinstance(c, str):
        c = c.lstrip("#")
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + ((int(c[6:8], 16),) if len(c) == 8 else (255,))
    if len(c) == 3:
        c = tuple(c) + (255,)
    if a is not None:
        c = tuple(c[:3]) + (a,)
    return tuple(int(v) for v in c)


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    c = rgba(c)
    if f < 0:
        rgb = [v * (1 + f) for v in c[:3]]
    else:
        rgb = [v + (255 - v) * f for v in c[:3]]
    return tuple(int(round(v)) for v in rgb) + (c[3],)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


_fonts = {}


def font(size):
    key = int(round(size))
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_BOLD, key)
    return _fonts[key]


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=SS, zoom=1.0):
        """zoom renders the same drawing larger: coordinates stay in the w x h box."""
        self.w, self.h = int(round(w * zoom)), int(round(h * zoom))
        self.ss = ss * zoom
        self._base_ss = ss
        self.img = Image.new("RGBA", (self.w * ss, self.h * ss), rgba(bg))
        self.draw = ImageDraw.Draw(self.img)

    # -- helpers ---------------------------------------------------------------------
    def _p(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def _line_w(self, width):
        return max(1, int(round(width * self.ss)))

    @staticmethod
    def _edge(fill, outline):
        if outline is None:
            return None
        if outline == "auto":
            return shade(fill, -0.38)
        return rgba(outline)

    def _paint(self, ops, margin=0):
        """Run ImageDraw operations [(method, xy, kwargs)]. Opaque ones draw in place; with any
        translucent colour they go through one small layer that is then blended, because
        ImageDraw itself replaces pixels instead of blending them."""
        colours = [c for _, _, kw in ops for k, c in kw.items() if k in ("fill", "outline") and c is not None]
        if all(c[3] == 255 for c in colours):
            for method, xy, kw in ops:
                getattr(self.draw, method)(xy, **kw)
            return
        xs = [v for _, xy, _ in ops for v in xy[0::2]]
        ys = [v for _, xy, _ in ops for v in xy[1::2]]
        x0, y0 = max(0, int(min(xs) - margin - 2)), max(0, int(min(ys) - margin - 2))
        x1 = min(self.img.width, int(max(xs) + margin + 3))
        y1 = min(self.img.height, int(max(ys) + margin + 3))
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        for method, xy, kw in ops:
            shifted = [v - (x0 if i % 2 == 0 else y0) for i, v in enumerate(xy)]
            getattr(d, method)(shifted, **kw)
        self.img.alpha_composite(layer, (x0, y0))

    def _styled(self, fill, outline, width):
        edge = self._edge(fill, outline)
        kw = dict(fill=rgba(fill) if fill is not None else None)
        if edge is not None and width > 0:
            kw.update(outline=edge, width=self._line_w(width))
        return kw

    # -- shapes ----------------------------------------------------------------------
    def rect(self, x0, y0, x1, y1, fill, r=0, outline="auto", width=3):
        s = self.ss
        box = [x0 * s, y0 * s, x1 * s, y1 * s]
        kw = self._styled(fill, outline, width)
        if r > 0:
            kw["radius"] = r * s
            self._paint([("rounded_rectangle", box, kw)])
        else:
            self._paint([("rectangle", box, kw)])

    def ellipse(self, cx, cy, rx, ry, fill, outline="auto", width=3):
        s = self.ss
        box = [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s]
        self._paint([("ellipse", box, self._styled(fill, outline, width))])

    def circle(self, cx, cy, r, fill, outline="auto", width=3):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def poly(self, pts, fill, outline="auto", width=3):
        xy = [v for p in self._p(pts) for v in p]
        self._paint([("polygon", xy, self._styled(fill, outline, width))], self._line_w(width))

    def line(self, pts, fill, width=3):
        w = self._line_w(width)
        p = self._p(pts)
        col = rgba(fill)
        r = w / 2
        ops = [("line", [v for q in p for v in q], dict(fill=col, width=w, joint="curve"))]
        ops += [("ellipse", [x - r, y - r, x + r, y + r], dict(fill=col)) for x, y in (p[0], p[-1])]
        self._paint(ops, w)

    def arc(self, cx, cy, rx, ry, start, end, fill, width=3):
        """Angles in degrees, 0 = right, clockwise (image space)."""
        s = self.ss
        box = [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s]
        self._paint([("arc", box, dict(start=start, end=end, fill=rgba(fill), width=self._line_w(width)))])

    def pie(self, cx, cy, rx, ry, start, end, fill, outline=None, width=3):
        s = self.ss
        box = [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s]
        kw = self._styled(fill, outline, width)
        kw.update(start=start, end=end)
        self._paint([("pieslice", box, kw)])

    def star(self, cx, cy, r_out, r_in, fill, points=5, rot=-90, outline="auto", width=3):
        pts = []
        for i in range(points * 2):
            r = r_out if i % 2 == 0 else r_in
            a = math.radians(rot + i * 180 / points)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, fill, outline, width)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        s = self.ss
        h = max(1, int((y1 - y0) * s))
        col = Image.new("RGBA", (1, h))
        t, b = rgba(top), rgba(bottom)
        col.putdata([tuple(int(t[c] + (b[c] - t[c]) * i / max(1, h - 1)) for c in range(4)) for i in range(h)])
        band = col.resize((max(1, int((x1 - x0) * s)), h))
        self.img.alpha_composite(band, (int(x0 * s), int(y0 * s)))

    def text(self, x, y, s, size, fill, anchor="mm", stroke=0, stroke_fill=None):
        kw = {}
        if stroke:
            kw = dict(stroke_width=self._line_w(stroke), stroke_fill=rgba(stroke_fill or shade(fill, -0.5)))
        self.draw.text((x * self.ss, y * self.ss), s, font=font(size * self.ss), fill=rgba(fill),
                       anchor=anchor, **kw)

    def paste(self, img, x, y, scale=1.0):
        """Composite a finished (design-size) image with its top-left at (x, y)."""
        s = self.ss * scale
        big = img.resize((max(1, int(img.width * s)), max(1, int(img.height * s))), Image.LANCZOS)
        if big.size == img.size:
            big = img
        self.img.alpha_composite(big, (int(round(x * self.ss)), int(round(y * self.ss))))

    def layer(self):
        """A blank canvas of the same geometry, for shapes that need their own alpha."""
        c = Canvas(self.w, self.h, ss=self._base_ss)
        c.ss = self.ss
        return c

    def merge(self, other, opacity=1.0, blur=0):
        im = other.img
        if blur:
            # premultiplied, or the transparent black around a shape darkens its soft edge
            im = im.convert("RGBa").filter(ImageFilter.GaussianBlur(blur * self.ss)).convert("RGBA")
        if opacity < 1.0:
            a = im.getchannel("A").point(lambda v: int(v * opacity))
            im = im.copy()
            im.putalpha(a)
        self.img.alpha_composite(im)

    def result(self):
        if self._base_ss == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.LANCZOS)
