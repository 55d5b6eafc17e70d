#!/usr/bin/python3
"""Stamps the page folder with its build id after every web build: one id for the page,
the program and the asset tree it serves (a hash of busride.js, busride.wasm, the scene
file lists and every file of the asset tree). Writes build-id.txt (the server sends it
with every file as X-Busride-Build), build.json (the id and the bytes the page fetches
before the splash: the program and the splash's files), the scene lists beside the page,
and index.html and sw.js with the id in place of @BUSRIDE_BUILD@.

    stamp.py SOURCE_DIR PAGE_DIR ASSETS_DIR
"""
import hashlib
import json
import os
import sys
import urllib.parse


def main():
    source, page, assets = sys.argv[1:4]
    lists_path = os.path.join(source, "web", "scene-files.txt")
    digest = hashlib.sha256()
    for name in ("busride.js", "busride.wasm"):
        with open(os.path.join(page, name), "rb") as f:
            digest.update(f.read())
    with open(lists_path, "rb") as f:
        lists = f.read()
    digest.update(lists)
    for root, dirs, files in os.walk(assets):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            digest.update(os.path.relpath(path, assets).encode() + b"\0")
            with open(path, "rb") as f:
                digest.update(f.read())
    build = digest.hexdigest()[:16]

    splash, key = [], None
    for line in lists.decode().splitlines():
        if line.startswith("["):
            key = line[1:-1]
        elif line and not line.startswith("#") and key == "splash":
            splash.append(line)
    before = sum(os.path.getsize(os.path.join(page, n)) for n in ("busride.js", "busride.wasm"))
    before += sum(os.path.getsize(os.path.join(assets, n)) for n in splash)

    def write(name, data):
        path = os.path.join(page, name)
        mode = "wb" if isinstance(data, bytes) else "w"
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        new = data if isinstance(data, bytes) else data.encode()
        if old != new:  # unchanged files keep their entity tags
            with open(path, mode) as f:
                f.write(data)

    write("build-id.txt", build + "\n")
    write("build.json", json.dumps({"id": build, "splashBytes": before}) + "\n")
    write("scene-files.txt", lists)
    # The splash's files as page.js addresses them (encodeURIComponent per part).
    preload = "\n".join(
        '<link rel="preload" href="assets/%s" as="fetch" crossorigin>'
        % "/".join(urllib.parse.quote(part, safe="!~*'()") for part in name.split("/"))
        for name in splash
    )
    for name in ("index.html", "sw.js"):
        with open(os.path.join(source, "web", name)) as f:
            text = f.read().replace("@BUSRIDE_BUILD@", build).replace("@BUSRIDE_PRELOAD@", preload)
            write(name, text.replace("@BUSRIDE_SPLASH_BYTES@", str(before)))


if __name__ == "__main__":
    main()
