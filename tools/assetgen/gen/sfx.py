"""Recipes for every synthesised effect and music loop, by name.

make(name) returns (signal, loop): loops are cut to whole bars and wrap their tails, so they
can repeat without a click.
"""
import numpy as np

from . import audio as A


def _horn(freqs, dur):
    x = sum(A.osc(f, dur, "saw", 8) for f in freqs)
    return A.band(x, 150, 3000) * A.env(len(x), 0.01, 0.04)


def _clunk(seed):
    n = A.band(A.noise(0.12, seed), 300, 2500) * A.env(A.ns(0.12), 0.001, 0.02, decay=40)
    th = A.osc(A.np.linspace(160, 60, A.ns(0.15)), 0.15) * A.env(A.ns(0.15), 0.001, 0.03, decay=25)
    return A.concat(n, A.silence(0.03)) + A.concat(th[: len(n) + A.ns(0.03)]) * 0.8


def _chime(notes, step=0.08, kind="bell", tail=0.6):
    out = A.silence(step * len(notes) + tail)
    for i, s in enumerate(notes):
        A._add(out, A.instrument(kind, A.note_freq(s), tail), i * step)
    return out


def _voice(f0, dur, formants, seed=0, vib=0.0):
    """A glottal-ish buzz through fixed formant bands: the animals' voices."""
    n = A.ns(dur)
    t = np.arange(n) / A.RATE
    f = np.broadcast_to(np.asarray(f0, dtype=float), (n,)) * (1 + vib * np.sin(2 * np.pi * 7 * t))
    src = A.osc(f, dur, "saw", 14)
    out = sum(A.band(src, lo, hi) * g for lo, hi, g in formants)
    return out * A.env(n, 0.01, 0.05)


def make(name):
    # -- interface and game effects ---------------------------------------------------------
    if name == "ui_base_1":
        x = A.osc(np.linspace(500, 900, A.ns(0.12)), 0.12) * A.env(A.ns(0.12), 0.002, 0.04, decay=20)
        return x, False
    if name == "ui_base_2":
        x = A.osc(1200, 0.06, "tri") * A.env(A.ns(0.06), 0.001, 0.02, decay=60)
        return x + 0.3 * A.band(A.noise(0.06, 2), 2000, 8000) * A.env(A.ns(0.06), 0.001, 0.02, decay=90), False
    if name == "ui_base_4":
        return _chime([24, 28, 31, 36], 0.06), False
    if name == "game_base_3":
        return _chime([12, 16, 19, 24, 28, 31], 0.09, "marimba", 0.8), False
    if name == "game_base_5":
        n = A.ns(0.7)
        sweep = A.band(A.noise(0.7, 5), 400, 4000) * np.sin(np.linspace(0, np.pi, n)) ** 2
        return sweep * 0.6 + _chime([19, 24], 0.25, "bell", 0.45)[:n] * 0.5, False
    if name == "twinkle":
        return _chime([31, 35, 38, 43, 47], 0.05, "bell", 0.7), False
    if name == "snd_bbang":
        a = _horn([392, 494], 0.28)
        return A.concat(a, A.silence(0.08), a), False
    if name == "eff_common_stop":
        return _horn([523, 659], 0.22), False
    if name == "snd_stick":
        return _clunk(11), False
    if name == "snd_arrow":
        # a woody tick-tock: tonal bodies carry the level, so the clicks need no spikes
        def knock(f, seed):
            n = A.ns(0.06)
            body = A.osc(f, 0.06) * A.env(n, 0.002, 0.02, decay=45)
            return body + 0.25 * A.band(A.noise(0.06, seed), 1500, 6000) * A.env(n, 0.001, 0.01, decay=120)
        gap = A.silence(0.24)
        return A.concat(knock(1400, 3), gap, knock(1000, 4), gap, knock(1400, 5), gap, knock(1000, 6), gap), False
    if name == "snd_up":
        n = A.ns(0.5)
        t = np.arange(n) / A.RATE
        wobble = 300 * (1 + 0.25 * np.sin(2 * np.pi * 14 * t)) * np.exp(-t * 1.2)
        boing = A.osc(wobble, 0.5) * A.env(n, 0.002, 0.1, decay=5)
        return boing + 0.7 * A.concat(A.kick(0.2), A.silence(0.3)), False
    if name == "snd_bus_start":
        n = A.ns(1.3)
        f = np.concatenate([np.linspace(35, 70, n // 2), np.linspace(70, 55, n - n // 2)])
        eng = A.band(A.osc(f, 1.3, "saw", 10), 40, 900) * A.env(n, 0.05, 0.2)
        hiss = A.band(A.noise(0.4, 8), 3000, 9000) * A.env(A.ns(0.4), 0.005, 0.2) * 0.4
        return A._add(eng, hiss, 0.0), False
    if name == "eff_common_main_bus":
        dur = 2.0  # 40 Hz and 8 Hz both fit a whole number of cycles
        t = A.t_axis(dur)
        eng = A.osc(40, dur, "saw", 12) * (0.7 + 0.3 * np.sin(2 * np.pi * 8 * t))
        rum = A.band(A.noise(dur, 12), 60, 400)
        return A.band(eng, 30, 1200) + 0.3 * rum, True
    if name in ("eff_common_rain", "eff_common_snow"):
        dur = 4.0
        rng = np.random.default_rng(13 if name.endswith("rain") else 14)
        if name.endswith("rain"):
            x = A.band(A.noise(dur, 15), 800, 9000) * 0.5
            for _ in range(120):
                drop = A.band(A.noise(0.02, int(rng.integers(1 << 30))), 2000, 8000)
                A.mix_at(x, drop * A.env(len(drop), 0.001, 0.01, decay=150) * rng.uniform(0.3, 1), rng.uniform(0, dur))
        else:
            t = A.t_axis(dur)
            x = A.band(A.noise(dur, 16), 150, 1200) * (0.6 + 0.4 * np.sin(2 * np.pi * t / dur) ** 2)
            for k in range(5):
                A.mix_at(x, A.instrument("bell", A.note_freq(36 + [0, 4, 7, 12, 16][k]), 0.6) * 0.08, k * 0.8 + 0.3)
        # the noise loop wraps: blend the seam
        fade = A.ns(0.05)
        x[:fade] = x[:fade] * np.linspace(0, 1, fade) + x[-fade:] * np.linspace(1, 0, fade)
        return x[:-fade], True
    if name.startswith("snd_animal_"):
        letter = name[-1]
        if letter == "a":   # quack quack
            q = _voice(np.linspace(420, 300, A.ns(0.18)), 0.18, [(600, 1400, 1.0), (2000, 3200, 0.4)])
            return A.concat(q, A.silence(0.08), q), False
        if letter == "b":   # baa
            return _voice(np.linspace(300, 260, A.ns(0.8)), 0.8, [(500, 1100, 1.0), (1500, 2600, 0.5)],
                          vib=0.05), False
        if letter == "c":   # woof woof
            w = _voice(np.linspace(380, 180, A.ns(0.16)), 0.16, [(300, 1200, 1.0), (1800, 3000, 0.3)])
            return A.concat(w, A.silence(0.12), w), False
        f = np.concatenate([np.linspace(500, 800, A.ns(0.3)), np.linspace(800, 450, A.ns(0.4))])
        return _voice(f, 0.7, [(700, 1600, 1.0), (2400, 4000, 0.4)], vib=0.01), False
    if name.startswith("snd_tv_"):
        k = int(name[-1])
        notes = {2: [12, 16, 19, 24], 3: [7, 12, 14, 19, 24], 4: [0, 7, 12, 19, 24, 31], 5: [24, 19, 24, 28, 31]}[k]
        kinds = {2: "marimba", 3: "bell", 4: "lead", 5: "pluck"}
        x = _chime(notes, 0.16, kinds[k], 0.9)
        return A.concat(x, A.silence(0.2)) * 0.9, False
    # -- music ---------------------------------------------------------------------------
    if name.startswith("snd_music_"):
        k = int(name[-1])
        return A.song([132, 100, 116][k - 1], 3, 40 + k, lead=["marimba", "bell", "lead"][k - 1], loop=False,
                      key=[0, 5, 2][k - 1]), False
    songs = {
        "back": (112, 8, 1, "marimba", 0, True), "bgm_choice": (120, 8, 2, "bell", 5, True),
        "intro_job": (100, 8, 3, "pluck", 2, True), "play_job": (126, 8, 4, "marimba", 7, True),
        "end_job": (108, 8, 5, "bell", 0, True),
    }
    if name in songs:
        bpm, bars, seed, lead, key, drums = songs[name]
        return A.song(bpm, bars, seed, lead=lead, key=key, drums=drums, pad=name in ("intro_job", "end_job")), True
    if name.startswith("brumo"):
        tune = _chime([12, 16, 19, 24, 28], 0.14, "marimba", 1.2)
        spark = _chime([36, 40, 43, 48], 0.05, "bell", 0.8) * 0.5
        A._add(tune, spark, 0.7)
        lang = "kr" if name == "brumo" else "en"
        voice = A.speak(lang, "안녕, 친구들!" if lang == "kr" else "Hello, friends!", 65, "f3")
        out = A.silence(max(len(tune) / A.RATE, 1.0 + len(voice) / A.RATE) + 0.2)
        A._add(out, tune, 0)
        A._add(out, voice * 1.4, 1.0)
        return out, False
    raise KeyError(name)


EFFECTS = ["ui_base_1", "ui_base_2", "ui_base_4", "game_base_3", "game_base_5", "twinkle", "eff_common_stop",
           "eff_common_main_bus", "eff_common_rain", "eff_common_snow", "bgm_choice", "intro_job", "play_job",
           "end_job"]
GAME_EFFECTS = (["snd_stick", "snd_bbang", "snd_arrow", "snd_up", "snd_bus_start"]
                + ["snd_music_%d" % k for k in (1, 2, 3)] + ["snd_tv_%d" % k for k in (2, 3, 4, 5)]
                + ["snd_animal_%s" % c for c in "abcd"])
ROOT = ["back", "brumo", "brumo_en"]
