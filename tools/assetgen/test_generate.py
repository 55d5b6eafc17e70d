"""Self-test of the asset generator: a full run into a temporary folder, then checks that the
tree is complete, stable and readable by independent parsers (plistlib, json, ElementTree,
ffmpeg, this file's own atlas reader).

Run: /usr/bin/python3 tools/assetgen/test_generate.py   (ctest label "assets")
"""
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import assetgen  # noqa: E402
from gen import audio, preview  # noqa: E402

# The bus table the game embeds, read here on its own (not through the generator's modules).
with open(os.path.join(HERE, "..", "..", "data", "buses.json"), encoding="utf-8") as _f:
    BUSES = json.load(_f)["buses"]
COLOURS = [b["colour"] for b in BUSES]
CHARACTERS = [b["character"] for b in BUSES]
LANGS = {"game0_0/": "", "game0_0_en/": "_en"}


def expected_paths():
    """Paths the game asks for, rebuilt here from its naming rules (not from the generator)."""
    p = ["splash.png", "brumo.mp3", "brumo_en.mp3", "back.mp3", "twinkle.png", "blingbling.png",
         "strings_theme.xml", "strings_theme_en.xml", "strings_game.xml", "strings_game_en.xml",
         "font/BMJUA_ttf.ttf", "common/font/nubbly.ttf", "main/bus_main_back.jpg", "main/start_bar.png",
         "select/back.jpg", "select/home.png", "image/main/button_ad.png", "image/main/button_setup.png",
         "image/toast/background.png", "image/toast/button.png", "sound/title.mp3", "sound/title_en.mp3"]
    p += ["image/toast/answer_%s.png" % g for g in ("play", "home", "yes", "no")]
    p += ["image/hint/hand.png", "image/hint/glow.png"]
    for atlas in ("img_icon", "img_box", "img_effect", "data_game"):
        p += [atlas + ".plist", atlas + ".png"]
    for base in ["main/bus_main", "select/select_b-1"] + [b["select"]["skeleton"] for b in BUSES]:
        p += [base + ".json", base + ".atlas"]
    priv = "common/img/popup/privacy/"
    p += [priv + f for f in ("background.jpg", "popup.png", "popup_en.png", "form_select.png", "form_select_en.png",
                             "form.png", "form_en.png", "check.png", "check_select.png", "button_off.png",
                             "button_on.png")]
    opt = "common/img/popup/option/"
    p += [opt + f for f in ("popup_back_4.png", "popup_back_5.png", "popup_back_6.png", "button_close.png",
                            "button.png", "icon_setup_language_en.png", "icon_setup_language_kr.png",
                            "icon_setup_privacy.png", "icon_setup_grownup.png")]
    grown = "common/img/popup/grownup/"
    p += [grown + f for f in ("panel.png", "toggle_on.png", "toggle_off.png", "icon_music.png", "icon_voices.png",
                              "icon_effects.png", "choice.png", "choice_on.png", "button_reset.png")]
    for d, icon in (("network/", "icon_wifi.png"), ("maintenance/", "icon_maintenance.png")):
        p += ["common/img/popup/" + d + f for f in ("popup_back_3.png", icon, "button.png")]
    p += ["common/img/popup/adpopup/button_close.png", "common/img/popup/adpopup/button.png"]
    sounds = ["bgm_choice", "eff_common_main_bus", "eff_common_rain", "eff_common_snow", "eff_common_stop",
              "intro_job", "play_job", "end_job", "game_base_3", "game_base_5", "twinkle", "ui_base_1", "ui_base_2",
              "ui_base_4"]
    sounds += ["eff_common_choice_" + v for v in CHARACTERS]
    sounds += ["eff_common_main_bimo_%d" % n for n in (1, 2, 3)] + ["eff_common_game2_%d" % n for n in range(1, 7)]
    p += ["sound/%s.mp3" % s for s in sounds]
    p += ["sleep/depot.png", "sleep/bubble.png", "sound/sleep_job.mp3", "sound/page_turn.mp3"]
    p += ["sleep/bus_%s.png" % col for col in COLOURS]
    p += ["album/book.png", "album/arrow_next.png", "album/arrow_previous.png", "album/empty.png",
          "main/button_album.png"]
    p += ["sound/%s/narr_sleep.mp3" % lang for lang in ("kr", "en")]
    for lang in ("kr", "en"):
        L = "sound/%s/" % lang
        p += [L + "narr_choice.mp3", L + "narr_ask_exit.mp3", L + "narr_finish.mp3"]
        for v in CHARACTERS:
            p += [L + "narr_op_%s.mp3" % v, L + "narr_ed_%s.mp3" % v]
        for b in BUSES:
            p += [L + b["greeting"] + "%d.mp3" % n for n in (1, 2, 3)]
    for stage, count in ((1, 7), (2, 6)):
        for n in range(1, count + 1):
            p += ["card/%d-%d%s.png" % (stage, n, s) for s in ("", "_p", "_snow")]
    for bus in BUSES:
        col = bus["colour"]
        for t in (0, 1):
            for w in (0, 1, 2):
                time_word = "day" if t == 0 else "night"
                if bus["snowCast"]:
                    p.append("en/ed_%s_%s_%s.png" % (col, time_word, "cold" if w == 2 else "nor"))
                elif w != 0:
                    p.append("en/ed_%s_night.png" % col)
                else:
                    p.append("en/ed_%s_%s.png" % (col, time_word))
    for R in LANGS:
        p += [R + "data_item.plist", R + "data_item.png", R + "data_item_night.plist", R + "data_item_night.png"]
        p.append(R + ("strings.json" if R == "game0_0/" else "strings_en.json"))
        for b in range(len(BUSES)):
            for t in (0, 1):
                for w in (0, 1, 2):
                    if not BUSES[b]["snowCast"]:
                        name = "op_%d_1_0.png" % b if t else "op_%d_0_%d.png" % (b, 1 if w else 0)
                    else:
                        name = "op_%d_1_%d.png" % (b, 1 if w == 2 else 0) if t else "op_%d_0_%d.png" % (b, w)
                    p.append(R + "background/op/" + name)
        for place in ("city", "yard"):
            for t in ("day", "night"):
                for sky in ("sunny", "cloud"):
                    p.append(R + "background/out/%s_%s_%s.png" % (place, t, sky))
        for col in COLOURS:
            p += [R + "background/in/%s_back_%s.jpg" % (col, t) for t in ("day", "night")]
            p += [R + "background/seat/%s_%d.png" % (col, n) for n in (1, 2)]
            F = R + "background/character/%s/" % col
            p += [F + f for f in ("board.png", "stick1.png", "stick2.png", "handle1.png", "handle2.png", "handle3.png",
                                  "handle4.png")]
        for bus in BUSES:
            for part in ("radio", "tv", "indicator"):
                base = R + "background/character/%s/%s" % (bus["colour"], bus["dashboard"][part][0])
                p += [base + ".json", base + ".atlas"]
        oc = R + "background/obj_character/"
        for stem, letters in (("bus_1_", "bcdefgh"), ("bus_kobble_1_", "bcdefgh"), ("bus_2_", "abcdef"),
                              ("bus_kobble_2_", "abcdef")):
            for c in letters:
                p += [oc + stem + c + ".json", oc + stem + c + ".atlas"]
        for c in "abcd":
            p += [R + "animal_%s.json" % c, R + "animal_%s.atlas" % c, R + "sound/snd_animal_%s.mp3" % c]
        for wname in ("1_light", "1_rain", "1_snow", "1_wiper"):
            p += [R + "background/weather/%s.json" % wname, R + "background/weather/%s.atlas" % wname]
        p += [R + "card_%d.mp3" % n for n in range(1, 8)]
        p += [R + "sound/%s.mp3" % s for s in ("snd_stick", "snd_bbang", "snd_arrow", "snd_bus_start", "snd_up",
                                               "narr_1", "narr_1_en", "narr_2", "narr_2_en")]
        p += [R + "sound/snd_music_%d.mp3" % n for n in (1, 2, 3)]
        p += [R + "sound/snd_tv_%d.mp3" % n for n in (2, 3, 4, 5)]
        p += [R + "sound/snd_2_%d.mp3" % n for n in range(1, 7)]
    p += ["server/" + f for f in ("event_1.png", "event_2.png", "popup_1.png", "icon_more.png", "icon_youtube.png")]
    return sorted(set(p))


def animations_for(rel):
    """The animation names the game plays, by skeleton path."""
    name = rel.rsplit("/", 1)[-1]
    if rel.startswith("select/select_a-"):
        return {"1", "2", "3"}
    if rel == "select/select_b-1":
        return {"4"}
    if rel == "main/bus_main" or "/weather/" in rel:
        return {"1"}
    if "/character/" in rel:
        kind = name[-1]
        return {"o": {"1", "2"}, "t": {"1", "2"}, "n": {"1", "2", "3", "4", "5"}, "v": {"1", "2", "3", "4", "5"},
                "l": {"1", "2"}, "r": {"1", "2"}}[kind]
    if "/obj_character/" in rel:
        return {"1", "2", "3"} if re.search(r"_1_[b-h]$", name) else {"1", "2", "3", "4"}
    if name.startswith("animal_"):
        return {"1", "2"}
    raise AssertionError("unexpected skeleton " + rel)


def decode(path):
    pcm = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", str(audio.RATE), "-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(pcm, dtype="<i2").astype(np.float64) / 32768.0


def meter(path):
    """(integrated loudness in LUFS, true peak in dBTP) by ffmpeg's broadcast meter."""
    log = subprocess.run(["ffmpeg", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"],
                         capture_output=True, text=True, check=True).stderr
    summary = log[log.rindex("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1)
    return lufs, (-120.0 if peak == "-inf" else float(peak))


def median_pitch(x):
    """Median fundamental of the voiced 40 ms frames (autocorrelation, 70-500 Hz), in Hz."""
    frame, hop = audio.ns(0.04), audio.ns(0.01)
    lo, hi = audio.RATE // 500, audio.RATE // 70
    found = []
    for i in range(0, len(x) - frame, hop):
        s = x[i:i + frame] * np.hanning(frame)
        if np.sqrt(np.mean(s * s)) < 0.01:
            continue
        ac = np.correlate(s, s, "full")[frame - 1:]
        lag = lo + int(np.argmax(ac[lo:hi]))
        if ac[lag] > 0.5 * ac[0]:
            found.append(audio.RATE / lag)
    return float(np.median(found))


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def image_size(path):
    with Image.open(path) as im:
        return im.size


def rect(s):
    return [int(float(v)) for v in re.sub(r"[{} ]", "", s).split(",")]


class GeneratedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="assetgen-")
        cls.out = os.path.join(cls.tmp.name, "a")
        # The build has just generated the tree from nothing; a copy of it (with its state file)
        # serves the same checks without generating everything a second time. Without one the
        # test generates its own.
        built = os.environ.get("ASSETGEN_BUILT_TREE", "")
        if built and os.path.isfile(os.path.join(built, "manifest.txt")):
            shutil.copytree(built, cls.out, ignore=shutil.ignore_patterns(".assetgen.lock"))
        cls.first = subprocess.run([os.path.join(HERE, "generate"), cls.out], check=True, capture_output=True,
                                   text=True).stdout
        with open(os.path.join(cls.out, "manifest.txt"), encoding="utf-8") as f:
            cls.manifest = f.read().splitlines()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, rel):
        return os.path.join(self.out, rel)

    def test_manifest_lists_every_file_the_game_names_sorted_and_present(self):
        self.assertEqual(self.manifest, sorted(self.manifest))
        missing = [p for p in expected_paths() if p not in set(self.manifest)]
        self.assertEqual(missing, [])
        absent = [p for p in self.manifest if not os.path.isfile(self.path(p))]
        self.assertEqual(absent, [])

    def test_second_run_does_nothing_and_sample_jobs_rebuild_to_the_same_bytes(self):
        again = subprocess.run([os.path.join(HERE, "generate"), self.out], check=True, capture_output=True,
                               text=True).stdout
        self.assertRegex(again, r" 0 run,")
        # a lost file is made again, alone, with the same bytes
        lost = self.path("card/2-4_snow.png")
        with open(lost, "rb") as f:
            before = f.read()
        os.remove(lost)
        again = subprocess.run([os.path.join(HERE, "generate"), self.out], check=True, capture_output=True,
                               text=True).stdout
        self.assertRegex(again, r" 1 run,")
        with open(lost, "rb") as f:
            self.assertEqual(f.read(), before)
        other = os.path.join(self.tmp.name, "b")
        by_name = {job.name: folder for folder, job, _ in assetgen.collect()}
        sample = ["root/img_effect", "root/tables", "select/bus0", "game/out/city_night_cloud.png",
                  "game/road/bus_1_b", "game/sound/snd_bbang", "sound/kr/narr_op_mugo", "card/1-3p",
                  "common/option_back_5", "game/data_item_night", "sound/en/narr_choice", "sound/eff_common_game2_3"]
        for name in sample:
            _, files = assetgen._run((other, by_name[name], name))
            for rel in files:
                with open(self.path(rel), "rb") as a, open(os.path.join(other, rel), "rb") as b:
                    self.assertEqual(a.read(), b.read(), rel)

    def test_sprite_atlases_parse_and_hold_the_frames_the_game_asks_for(self):
        frames = {}
        rotated = trimmed = 0
        for rel in (p for p in self.manifest if p.endswith(".plist")):
            with open(self.path(rel), "rb") as f:
                doc = plistlib.load(f)
            meta = doc["metadata"]
            fmt = meta["format"]
            self.assertIn(fmt, (2, 3))
            tex_w, tex_h = image_size(self.path(os.path.join(os.path.dirname(rel), meta["textureFileName"])))
            self.assertEqual(rect(meta["size"]), [tex_w, tex_h], rel)
            for name, fr in doc["frames"].items():
                x, y, w, h = rect(fr["frame" if fmt == 2 else "textureRect"])
                rot = fr["rotated" if fmt == 2 else "textureRotated"]
                sw, sh = rect(fr["sourceSize" if fmt == 2 else "spriteSourceSize"])
                ox, oy = rect(fr["offset" if fmt == 2 else "spriteOffset"])
                fw, fh = (h, w) if rot else (w, h)
                self.assertTrue(x >= 0 and y >= 0 and x + fw <= tex_w and y + fh <= tex_h, name)
                # the trimmed box lies inside the source box
                cx, cy = sw / 2 + ox - w / 2, sh / 2 - oy - h / 2
                self.assertTrue(0 <= cx and cx + w <= sw and 0 <= cy and cy + h <= sh, name)
                if fmt == 2:
                    self.assertEqual(rect(fr["sourceColorRect"]), [int(cx), int(cy), w, h], name)
                rotated += rot
                trimmed += (w, h) != (sw, sh)
                key = (os.path.dirname(rel), name)
                self.assertNotIn(key, frames, "frame names are unique within a folder")
                frames[key] = rel
        self.assertGreater(rotated, 0)
        self.assertGreater(trimmed, 0)
        root = {n for (d, n) in frames if d == ""}
        for R in ("game0_0", "game0_0_en"):
            # the play scene loads the root atlases and its folder's atlases together
            self.assertEqual(root & {n for (d, n) in frames if d == R}, set())
        for name in ("home.png", "item_slot.png", "light.png", "load_1.png", "load_2.png", "load_3.png"):
            self.assertIn(name, root)
        for R in ("game0_0", "game0_0_en"):
            names = {n for (d, n) in frames if d == R}
            want = {"bus_1_a_%d.png" % n for n in range(1, 14)} | {"bus_1_a_7-2.png", "bus_1_a_7-2_night.png"}
            want |= {"bus_1_a_%d_night.png" % n for n in range(1, 12)}
            self.assertEqual(want - names, set())

    def test_trimmed_and_rotated_frames_rebuild_the_original_pictures(self):
        """Reads frames back the way the engine's loader must (rotated = stored 90 degrees
        clockwise; offset = trimmed centre minus source centre, y up) and compares them with
        the pictures the generator packed."""
        from folders import game0_0, root
        sources = {"img_effect.plist": root.img_effect(), "data_game.plist": root.data_game()}
        sources["game0_0/data_item_night.plist"] = [
            (n, img) for n, img in game0_0.data_item_frames(night=True)]
        kinds = set()
        for rel, frames in sources.items():
            with open(self.path(rel), "rb") as f:
                doc = plistlib.load(f)
            fmt = doc["metadata"]["format"]
            with Image.open(self.path(os.path.join(os.path.dirname(rel), doc["metadata"]["textureFileName"]))) as t:
                page = t.convert("RGBA")
            for name, original in frames:
                fr = doc["frames"][name]
                x, y, w, h = rect(fr["frame" if fmt == 2 else "textureRect"])
                rot = fr["rotated" if fmt == 2 else "textureRotated"]
                sw, sh = rect(fr["sourceSize" if fmt == 2 else "spriteSourceSize"])
                ox, oy = rect(fr["offset" if fmt == 2 else "spriteOffset"])
                kinds.add("rotated" if rot else "plain")
                kinds.add("trimmed" if (w, h) != (sw, sh) else "whole")
                piece = page.crop((x, y, x + (h if rot else w), y + (w if rot else h)))
                if rot:
                    piece = piece.rotate(90, expand=True)
                rebuilt = Image.new("RGBA", (sw, sh))
                rebuilt.paste(piece, (int(sw / 2 + ox - w / 2), int(sh / 2 - oy - h / 2)))
                a, b = np.asarray(rebuilt, dtype=np.int32), np.asarray(original.convert("RGBA"), dtype=np.int32)
                self.assertEqual(a.shape, b.shape, name)
                visible = b[..., 3] > 0
                self.assertTrue((a[..., 3] == b[..., 3]).all(), name)
                self.assertTrue((a[visible] == b[visible]).all(), name)
        self.assertLessEqual({"rotated", "trimmed"}, kinds)

    def test_skeletons_are_consistent_and_play_distinct_named_animations(self):
        bases = [p[:-5] for p in self.manifest if p.endswith(".json") and p[:-5] + ".atlas" in set(self.manifest)]
        for rel in bases:
            doc = read_json(self.path(rel + ".json"))
            self.assertEqual(doc["skeleton"]["spine"], "3.8.99")
            self.assertEqual(set(doc["animations"]), animations_for(rel), rel)
            seen = set()
            for b in doc["bones"]:
                self.assertTrue("parent" not in b or b["parent"] in seen, rel)
                seen.add(b["name"])
            with open(self.path(rel + ".atlas"), encoding="utf-8") as f:
                atlas = f.read().splitlines()
            page = self.path(os.path.join(os.path.dirname(rel), atlas[0]))
            self.assertEqual(atlas[1], "size: %d,%d" % image_size(page), rel)
            skin = doc["skins"][0]["attachments"]
            regions = {line for line in atlas if line and ":" not in line} - {atlas[0]}
            for s in doc["slots"]:
                self.assertIn(s["bone"], seen)
                if s.get("attachment"):
                    self.assertIn(s["attachment"], skin[s["name"]])
            self.assertEqual({k for a in skin.values() for k in a}, regions, rel)
        # every animation moves, and the animations of one skeleton differ from each other
        for rel in [b for b in bases if b.startswith(("select/", "main/", "game0_0/"))]:
            doc, regions = preview.load(self.path(rel))
            prints = {}
            for name, anim in doc["animations"].items():
                times = [k["time"] for tl in anim.get("bones", {}).values() for ks in tl.values() for k in ks]
                times += [k["time"] for tl in anim.get("slots", {}).values() for ks in tl.values() for k in ks]
                dur = max(times)
                self.assertGreater(dur, 0, (rel, name))
                shots = [np.asarray(preview.render(doc, regions, name, dur * f, 96), dtype=np.int16)
                         for f in (0.0, 0.2, 0.45, 0.7)]
                self.assertTrue(any(np.abs(s - shots[0]).sum() > 0 for s in shots[1:]), (rel, name))
                prints[name] = np.stack(shots)
            names = sorted(prints)
            for i, a in enumerate(names):
                for b in names[i + 1:]:
                    self.assertGreater(np.abs(prints[a] - prints[b]).sum(), 0, (rel, a, b))

    def test_text_tables_and_captions_carry_their_keys_in_both_languages(self):
        for rel, keys in (("strings_theme.xml", {"finish", "no", "yes", "lang_change"}),
                          ("strings_theme_en.xml", {"finish", "no", "yes", "lang_change"}),
                          ("strings_game.xml", {"ask_exit", "no", "yes"}),
                          ("strings_game_en.xml", {"ask_exit", "no", "yes"})):
            root = ET.parse(self.path(rel)).getroot()
            self.assertEqual(root.tag, "dict")
            kids = list(root)
            pairs = {kids[i].text: kids[i + 1].text for i in range(0, len(kids), 2)}
            self.assertEqual(keys - set(pairs), set(), rel)
            self.assertTrue(all(pairs[k] for k in keys), rel)
        for rel in ("game0_0/strings.json", "game0_0_en/strings_en.json"):
            doc = read_json(self.path(rel))
            self.assertTrue(doc["opText"] and doc["edText"], rel)
        self.assertRegex(read_json(self.path("game0_0/strings.json"))["opText"], "[가-힣]")

    def test_sounds_are_normalised_unclipped_and_start_promptly(self):
        mp3s = [p for p in self.manifest if p.endswith(".mp3")]
        kinds = ("sound/kr/narr_op", "sound/en/narr_ed", "sound/bgm", "game0_0/sound/", "brumo",
                 "sound/eff_common_rain")
        sample = [p for p in mp3s if p.startswith(kinds)]
        self.assertGreater(len(sample), 20)
        for rel in sample:
            x = decode(self.path(rel))
            self.assertLess(np.abs(x).max(), 0.9, rel)
            lead = np.argmax(np.abs(x) > 0.01) / audio.RATE
            self.assertLessEqual(lead, 0.1, rel)

    def test_loudness_by_the_broadcast_meter(self):
        """ffmpeg's meter on every sound: no true peak above -1 dBTP; every narration near
        -16 LUFS and both languages' narrations within 2 LU of each other; every music loop at
        least 6 LU under the quietest narration."""
        mp3s = [p for p in self.manifest if p.endswith(".mp3")]
        with ThreadPoolExecutor(max(1, len(os.sched_getaffinity(0)))) as pool:
            measured = dict(zip(mp3s, pool.map(lambda rel: meter(self.path(rel)), mp3s)))
        hot = {rel: tp for rel, (_, tp) in measured.items() if tp > -1.0}
        self.assertEqual(hot, {})
        def language(rel):
            if re.search(r"(^sound/en/|_en\.mp3$|^game0_0_en/(card_|sound/snd_2_))", rel):
                return "en"
            if re.search(r"(^sound/kr/|^sound/title\.mp3$|^game0_0/(card_|sound/snd_2_)|/narr_[12]\.mp3$)", rel):
                return "kr"
            return None
        spoken = {lang: {p: measured[p][0] for p in mp3s if language(p) == lang} for lang in ("kr", "en")}
        self.assertEqual({p.replace("/kr/", "/en/") for p in spoken["kr"] if p.startswith("sound/kr/")},
                         {p for p in spoken["en"] if p.startswith("sound/en/")})
        for lang, values in spoken.items():
            for rel, lufs in values.items():
                self.assertAlmostEqual(lufs, -16.0, delta=1.0, msg=rel)
        narration = {lang: list(v.values()) for lang, v in spoken.items()}
        self.assertLessEqual(abs(np.mean(narration["kr"]) - np.mean(narration["en"])), 2.0)
        music = {p: measured[p][0] for p in ("back.mp3", "sound/bgm_choice.mp3", "sound/intro_job.mp3",
                                              "sound/play_job.mp3", "sound/end_job.mp3")}
        quietest = min(min(v) for v in narration.values())
        for rel, lufs in music.items():
            self.assertLessEqual(lufs, quietest - 6.0, rel)

    def test_music_loops_are_long_and_do_not_repeat_within_themselves(self):
        for rel in ("back.mp3", "sound/bgm_choice.mp3", "sound/intro_job.mp3", "sound/play_job.mp3",
                    "sound/end_job.mp3"):
            x = decode(self.path(rel))
            self.assertGreaterEqual(len(x) / audio.RATE, 45.0, rel)
            # a loop made of k copies of one shorter loop has equal parts; these must differ
            for k in (2, 3, 4, 6):
                n = len(x) // k
                parts = x[:n * k].reshape(k, n)
                change = np.sqrt(np.mean((parts[1:] - parts[:-1]) ** 2)) / np.sqrt(np.mean(x ** 2))
                self.assertGreater(change, 0.3, (rel, k))

    def test_weather_loops_are_long_varied_and_join_without_a_seam(self):
        """The rain and snow loops play for the whole road stage: at least 30 s, a loudness
        that comes and goes (not a flat hiss), and a wrap from the end to the start no harder
        than the steps within the loop."""
        for rel in ("sound/eff_common_rain.mp3", "sound/eff_common_snow.mp3"):
            x = decode(self.path(rel))
            self.assertGreaterEqual(len(x) / audio.RATE, 30.0, rel)
            second = audio.RATE
            rms = np.array([np.sqrt(np.mean(x[i:i + second] ** 2)) for i in range(0, len(x) - second, second)])
            self.assertGreater(rms.std() / rms.mean(), 0.1, rel)
            steps = np.abs(np.diff(x))
            self.assertLessEqual(abs(x[0] - x[-1]), np.percentile(steps, 99.9), rel)
            edge = audio.RATE // 20
            before, after = np.sqrt(np.mean(x[-edge:] ** 2)), np.sqrt(np.mean(x[:edge] ** 2))
            self.assertLess(abs(20 * np.log10(after / before)), 3.0, rel)

    def test_effects_with_nothing_above_eleven_kilohertz_are_stored_at_half_rate(self):
        """Smaller files where nothing is lost: the quiet clicks and voices at 22.05 kHz, the
        hiss of rain and the music at the full rate; every one mono."""
        def stream(rel):
            out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels", "-of",
                                  "csv=p=0", self.path(rel)], check=True, capture_output=True, text=True).stdout
            rate, channels = out.strip().split(",")
            return int(rate), int(channels)
        for rel, rate in (("sound/ui_base_4.mp3", 22050), ("sound/eff_common_game2_1.mp3", 22050),
                          ("sound/eff_common_rain.mp3", 44100), ("sound/play_job.mp3", 44100),
                          ("sound/en/narr_op_bimo.mp3", 44100)):
            self.assertEqual(stream(rel), (rate, 1), rel)
        mp3s = [p for p in self.manifest if p.endswith(".mp3")]
        self.assertEqual({stream(p)[1] for p in mp3s}, {1})

    def test_only_sounds_with_a_language_variant_speak_and_each_speaks_its_own(self):
        """The game picks between a Korean and an English file by folder (sound/kr/, sound/en/,
        game0_0/, game0_0_en/) or by the suffix "_en"; a file it plays in both modes must not
        speak at all."""
        from gen import texts
        spoken = texts.speech()
        folders = {"sound/kr/": "kr", "sound/en/": "en", "game0_0/": "kr", "game0_0_en/": "en"}
        for path, (lang, text, _) in spoken.items():
            twin = path[:-3] if path.endswith("_en") else path + "_en"
            folder = next((f for f in folders if path.startswith(f)), None)
            self.assertTrue(twin in spoken or folder, path)
            want = "en" if path.endswith("_en") else ("kr" if twin in spoken else folders[folder])
            self.assertEqual(lang, want, path)
            self.assertEqual(bool(re.search("[가-힣]", text)), lang == "kr", path)
        for shared in ("sound/eff_common_choice_mugo", "sound/eff_common_main_bimo_1", "sound/eff_common_game2_1"):
            self.assertIn(shared + ".mp3", self.manifest)
            self.assertNotIn(shared, spoken)

    def test_each_bus_has_its_own_voice_and_keeps_it_in_both_languages(self):
        pitch = {(bus, lang): median_pitch(decode(self.path("sound/%s/narr_op_%s.mp3" % (lang, bus))))
                 for bus in CHARACTERS for lang in ("kr", "en")}
        for lang in ("kr", "en"):
            ours = sorted(v for (_, ln), v in pitch.items() if ln == lang)
            steps = [12 * np.log2(b / a) for a, b in zip(ours, ours[1:])]
            self.assertGreater(min(steps), 1.5, (lang, ours))
        for bus in CHARACTERS:
            self.assertLess(abs(12 * np.log2(pitch[(bus, "kr")] / pitch[(bus, "en")])), 3.0, bus)

    def test_fonts_have_korean_glyphs(self):
        from PIL import ImageFont
        for rel in ("font/BMJUA_ttf.ttf", "common/font/nubbly.ttf"):
            f = ImageFont.truetype(self.path(rel), 40)
            hangul = np.asarray(f.getmask("버스"))
            missing = np.asarray(f.getmask("\U000F0000\U000F0001"))
            self.assertGreater(hangul.sum(), 0, rel)
            self.assertFalse(hangul.shape == missing.shape and (hangul == missing).all(), rel)

    def test_every_text_the_game_shows_has_its_glyphs_in_the_label_font(self):
        from PIL import ImageFont
        f = ImageFont.truetype(self.path("common/font/nubbly.ttf"), 40)
        notdef = np.asarray(f.getmask("\U000F0000"))
        texts = []
        for rel in ("strings_theme.xml", "strings_theme_en.xml", "strings_game.xml", "strings_game_en.xml"):
            texts += [e.text for e in ET.parse(self.path(rel)).getroot()[1::2]]
        for rel in ("game0_0/strings.json", "game0_0_en/strings_en.json"):
            texts += list(read_json(self.path(rel)).values())
        self.assertIn("아니요", texts)    # the answers are among them
        for text in texts:
            for ch in set(text) - set(" "):
                mask = np.asarray(f.getmask(ch))
                self.assertFalse(mask.shape == notdef.shape and (mask == notdef).all(), (text, ch))

    def test_glows_fade_out_inside_their_pictures(self):
        from gen import stages
        pictures = {rel: Image.open(self.path(rel)).convert("RGBA") for rel in ("twinkle.png", "blingbling.png")}
        for plist, names in (("img_effect.plist", ("light.png", "twinkle_star.png", "sparkle_star.png")),
                             ("game0_0/data_item_night.plist", ("bus_1_a_7_night.png", "bus_1_a_7-2_night.png",
                                                                "bus_1_a_3_night.png"))):
            for name in names:
                pictures[plist + ":" + name] = stages.frame(self.out, plist, name)
        for rel, im in pictures.items():
            a = np.asarray(im.getchannel("A"))
            border = np.concatenate([a[0], a[-1], a[:, 0], a[:, -1]])
            self.assertLessEqual(int(border.max()), 8, rel)

    def test_pictures_have_the_sizes_the_layout_needs(self):
        for rel in self.manifest:
            if re.match(r"(splash\.png|main/bus_main_back|select/back|en/ed_|game0_0(_en)?/background/(op|in)/)", rel):
                self.assertEqual(image_size(self.path(rel)), (1024, 614), rel)
            if "/background/out/" in rel:
                w, h = image_size(self.path(rel))
                self.assertEqual(w, 1260, rel)   # the lanes centre on x = width / 2 = 630
                self.assertLess(h, 650, rel)

    def test_texture_pages_fit_what_they_hold(self):
        """No page holds less than a quarter more than its pictures need beyond rounding:
        the weather sheets (1024 x 620) once sat on 2048 x 1024 pages."""
        sheets = 0
        for rel in self.manifest:
            if not rel.endswith(".atlas"):
                continue
            with open(self.path(rel), encoding="utf-8") as f:
                lines = f.read().splitlines()
            used = sum(int(w) * int(h) for w, h in re.findall(r"^  size: (\d+), (\d+)$", "\n".join(lines), re.M))
            pw, ph = image_size(self.path(os.path.join(os.path.dirname(rel), lines[0])))
            if "weather/1_rain" in rel or "weather/1_snow" in rel:
                self.assertLessEqual((pw, ph), (1028, 624), rel)
                sheets += 1
            self.assertGreater(used * 4, pw * ph, rel)
        self.assertEqual(sheets, 4)  # rain and snow in both resource folders


class FreshTrees(unittest.TestCase):
    """From an empty folder with one worker and with two: the sheets' folder once did not exist
    when the first sheet was saved, and a failed job threw away every other job's work."""

    def start(self, out, workers):
        env = dict(os.environ, ASSETGEN_WORKERS=str(workers))
        return subprocess.Popen([os.path.join(HERE, "generate"), out], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env)

    @staticmethod
    def finish(process):
        out, err = process.communicate()
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    def generate(self, out, workers):
        return self.finish(self.start(out, workers))

    def check_complete(self, out):
        with open(os.path.join(out, "manifest.txt"), encoding="utf-8") as f:
            manifest = f.read().splitlines()
        self.assertEqual([p for p in expected_paths() if p not in set(manifest)], [])
        self.assertEqual([p for p in manifest if not os.path.isfile(os.path.join(out, p))], [])
        self.assertTrue(os.path.isfile(os.path.join(out, "_contact", "stages.png")))
        return manifest

    def test_one_and_two_workers_make_the_same_tree_and_a_failed_job_costs_only_itself(self):
        with tempfile.TemporaryDirectory(prefix="assetgen-fresh-") as tmp:
            one, two = os.path.join(tmp, "one"), os.path.join(tmp, "two")
            # a file where the card folder belongs makes every card job fail, and only those
            os.makedirs(two)
            with open(os.path.join(two, "card"), "w") as f:
                f.write("in the way")
            # side by side: the two generations share nothing but the machine
            first, second = self.start(one, 1), self.start(two, 2)
            run, blocked = self.finish(first), self.finish(second)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn(" on 1 workers", run.stdout)
            manifest = self.check_complete(one)
            run = blocked
            self.assertEqual(run.returncode, 1)
            failed = re.findall(r"^assetgen: job (\S+) failed: ", run.stderr, re.M)
            self.assertTrue(failed)
            self.assertTrue(all(name.startswith("card/") for name in failed), failed)
            os.remove(os.path.join(two, "card"))
            run = self.generate(two, 2)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertRegex(run.stdout, r" %d run," % len(failed))
            self.assertEqual(self.check_complete(two), manifest)
            for rel in manifest:
                with open(os.path.join(one, rel), "rb") as a, open(os.path.join(two, rel), "rb") as b:
                    self.assertEqual(a.read(), b.read(), rel)


if __name__ == "__main__":
    unittest.main(verbosity=2)
