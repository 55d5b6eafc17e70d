"""Deterministic file writers shared by every job.

A Writer is handed to each job; it records the relative paths the job produced (the driver
keeps them in its state file and the manifest) and writes bytes that depend only on the
inputs: PNGs without time or text chunks, JPEGs without EXIF, text with "\n" endings.
"""
import io
import os


class Writer:
    def __init__(self, root):
        self.root = root
        self.files = []

    def path(self, rel):
        full = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        return full

    def _record(self, rel):
        if rel not in self.files:
            self.files.append(rel)

    def data(self, rel, blob):
        full = self.path(rel)
        tmp = "%s.%d.tmp" % (full, os.getpid())
        with open(tmp, "wb") as f:
            f.write(blob)
        os.replace(tmp, full)
        self._record(rel)

    def text(self, rel, s):
        self.data(rel, s.encode("utf-8"))

    def png(self, rel, img):
        self.data(rel, png_bytes(img))

    def jpg(self, rel, img, quality=90):
        buf = io.BytesIO()
        img.convert("RGB").save(buf, "JPEG", quality=quality, optimize=False, progressive=False,
                                subsampling=0)
        self.data(rel, buf.getvalue())

    def image(self, rel, img):
        if rel.endswith(".jpg"):
            self.jpg(rel, img)
        else:
            self.png(rel, img)

    def copy(self, rel, src):
        with open(src, "rb") as f:
            self.data(rel, f.read())


def png_bytes(img):
    if img.mode not in ("RGBA", "RGB", "L", "LA"):
        img = img.convert("RGBA")
    buf = io.BytesIO()
    # No pnginfo: Pillow then writes no tEXt/tIME chunks; a fixed level keeps bytes stable.
    img.save(buf, "PNG", compress_level=6, optimize=False)
    return buf.getvalue()

