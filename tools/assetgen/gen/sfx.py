"""Recipes for every synthesised effect and music loop, by name.

make(name) returns (signal, loop): loops are cut to whole bars and wrap their tails, so they
can repeat without a click; level(name) is the loudness it is made to. Sounds the two languages
share carry no words: bus calls are horns and engines, the round friends' calls are wordless
coos and trills.
"""
import numpy as np

from . import audio as A
from . import bustable
from . import music as M
from .speech import say

MUSIC = ["back", "bgm_choice", "intro_job", "play_job", "end_job"]
AMBIENT = ["eff_common_main_bus", "eff_common_rain", "eff_common_snow"]
BUS_VOICES = bustable.CHARACTERS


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
        A.add_at(out, M.instrument(kind, M.note_freq(s), tail), i * step)
    return out


def _voice(f0, dur, formants, seed=0, vib=0.0):
    """A glottal-ish buzz through fixed formant bands: the animals' voices."""
    n = A.ns(dur)
    t = np.arange(n) / A.RATE
    f = np.broadcast_to(np.asarray(f0, dtype=float), (n,)) * (1 + vib * np.sin(2 * np.pi * 7 * t))
    src = A.osc(f, dur, "saw", 14)
    out = sum(A.band(src, lo, hi) * g for lo, hi, g in formants)
    return out * A.env(n, 0.01, 0.05)


# Wordless voices: a buzz through vowel formants that glide, shaped in short windows.
VOWELS = {"u": (380, 1000, 2700), "i": (340, 2750, 3600), "a": (880, 1450, 3000), "o": (650, 1050, 2900),
          "m": (300, 1300, 2600)}
COOS = {  # call number -> syllables of (vowel, vowel glided to, f0 from, f0 to, seconds)
    1: [("u", "u", 420, 400, 0.16), ("u", "i", 480, 640, 0.26)],
    2: [("m", "m", 380, 380, 0.14), ("m", "m", 470, 520, 0.24)],
    3: [("a", "a", 450, 450, 0.12), ("o", "u", 520, 520, 0.12), ("u", "i", 600, 680, 0.22)],
    4: [("u", "u", 430, 430, 0.3), ("i", "i", 700, 760, 0.09)],
    5: [("i", "u", 660, 420, 0.3), ("u", "i", 420, 560, 0.18)],
    6: [("a", "a", 440, 440, 0.1), ("a", "a", 440, 440, 0.1), ("a", "o", 600, 560, 0.24)],
}


def _formant_voice(f0, shape, trill=0.0):
    """shape(t) -> (F1, F2, F3) per short window; f0 an array over the sound's samples."""
    n = len(f0)
    t = np.arange(n) / A.RATE
    src = A.osc(f0 * (1 + 0.008 * np.sin(2 * np.pi * 6 * t)), n / A.RATE, "saw", 24)
    if trill:
        src *= 0.55 + 0.45 * np.sin(2 * np.pi * trill * t)
    size, hop = 1024, 256
    pad = np.concatenate([np.zeros(size), src, np.zeros(size)])
    win = np.hanning(size)
    f = np.fft.rfftfreq(size, 1 / A.RATE)
    out = np.zeros(len(pad))
    for start in range(0, len(pad) - size, hop):
        centre = (start + size / 2 - size) / A.RATE
        formants = shape(min(max(centre, 0.0), t[-1]))
        g = sum(amp / (1 + ((f - fc) / (60 + fc * 0.08)) ** 2) for fc, amp in zip(formants, (1.0, 0.5, 0.18)))
        out[start:start + size] += np.fft.irfft(np.fft.rfft(pad[start:start + size] * win) * g, size) * win
    return A.band(out[size:size + n] / 1.5, 120, 6000)


def _coo(number):
    """A round friend's call: two or three sung vowels, no words."""
    parts = []
    for v0, v1, p0, p1, dur in COOS[number]:
        k = A.ns(dur)
        f0 = np.geomspace(p0, p1, k)
        a, b = np.array(VOWELS[v0]), np.array(VOWELS[v1])

        def shape(tt, a=a, b=b, dur=dur):
            w = min(1.0, tt / dur) ** 1.5
            return a + (b - a) * w
        x = _formant_voice(f0, shape, trill=28.0 if number == 4 and v0 == "u" else 0.0)
        parts += [x * A.env(k, 0.02, 0.06), A.silence(0.05)]
    return A.concat(*parts)


def _toot(f, dur):
    return _horn([f, f * 1.26], dur)


def _cheer(bus):
    """A bus's happy three-toot call, lowest for the red bus and highest for the yellow one, and a
    sparkle: what the bus says when it is picked."""
    base = [196.0, 233.1, 277.2, 329.6][bus]
    out = A.silence(1.2)
    for i, (step, dur) in enumerate(((1.0, 0.12), (1.0, 0.12), (1.5, 0.34))):
        A.add_at(out, _toot(base * step, dur), i * 0.17)
    A.add_at(out, _chime([31, 36, 40, 43], 0.05, "bell", 0.5) * 0.3, 0.45)
    return out


def _menu_call(number):
    """The main menu's bus calls: a double toot, two engine revs, a slide-whistle hooray."""
    if number == 1:
        a = _toot(330.0, 0.16)
        return A.concat(a, A.silence(0.07), a, A.silence(0.1))
    if number == 2:
        revs = []
        for up in (1.0, 1.15):
            n = A.ns(0.55)
            f = np.concatenate([np.geomspace(45, 95 * up, n // 2), np.geomspace(95 * up, 50, n - n // 2)])
            rev = A.band(A.osc(f, 0.55, "saw", 16), 40, 1500) * A.env(n, 0.03, 0.12)
            revs += [rev + 0.15 * A.band(A.noise(0.55, 20 + len(revs)), 200, 1200) * A.env(n, 0.03, 0.12),
                     A.silence(0.06)]
        return A.concat(*revs)
    n = A.ns(0.5)
    whistle = A.osc(np.geomspace(600, 1500, n), 0.5) * A.env(n, 0.02, 0.05)
    out = A.concat(whistle, A.silence(0.7))
    A.add_at(out, _chime([24, 28, 31, 36], 0.07, "marimba", 0.6), 0.45)
    return out


def _swell(dur, rng, depth, cycles=(1, 2, 3, 5, 8)):
    """A slow loudness curve around 1 that repeats exactly over dur (whole cycles only), so a
    loop made with it has no seam: gusts, showers that come and go."""
    t = A.t_axis(dur)
    out = np.ones_like(t)
    for k in cycles:
        out += depth / len(cycles) * 2 * np.sin(2 * np.pi * k * t / dur + rng.uniform(0, 2 * np.pi))
    return np.clip(out, 0.2, None)


def _weather_loop(rain, dur=32.0):
    """Rain or snowy wind, long enough not to be heard repeating on the road: the hiss swells
    and fades in showers or gusts, drops (or soft bells in the snow) fall at uneven times.
    Every part is circular (band limits in the frequency domain, swells of whole cycles,
    drops that wrap), so the end runs into the start without a seam."""
    rng = np.random.default_rng(13 if rain else 14)
    if rain:
        hiss = A.band(A.noise(dur, 15), 800, 9000) * 0.5 * _swell(dur, rng, 0.5)
        patter = A.band(A.noise(dur, 17), 300, 1500) * 0.22 * _swell(dur, rng, 0.7, (2, 3, 7, 11))
        x = hiss + patter
        showers = _swell(dur, rng, 0.6)
        for _ in range(900):
            at = rng.uniform(0, dur)
            if rng.uniform(0, 1.6) > showers[int(at * A.RATE) % len(showers)]:
                continue
            drop = A.band(A.noise(0.02, int(rng.integers(1 << 30))), 2000, 8000)
            A.mix_at(x, drop * A.env(len(drop), 0.001, 0.01, decay=150) * rng.uniform(0.3, 1), at)
        for _ in range(60):  # heavier drops on the roof now and then
            drop = A.band(A.noise(0.05, int(rng.integers(1 << 30))), 400, 2500)
            A.mix_at(x, drop * A.env(len(drop), 0.002, 0.03, decay=60) * rng.uniform(0.4, 0.9),
                     rng.uniform(0, dur))
        return x
    low = A.band(A.noise(dur, 16), 150, 700) * _swell(dur, rng, 0.6)
    high = A.band(A.noise(dur, 18), 500, 1600) * 0.6 * _swell(dur, rng, 0.8, (1, 3, 4, 7))
    x = low + high
    notes = [0, 2, 4, 7, 9, 12, 14, 16]
    at = rng.uniform(0, 1.5)
    while at < dur - 0.5:
        bell = M.instrument("bell", M.note_freq(36 + notes[int(rng.integers(len(notes)))]), 0.6)
        A.mix_at(x, bell * rng.uniform(0.05, 0.09), at)
        at += rng.uniform(1.4, 3.6)
    return x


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
        return boing + 0.7 * A.concat(M.kick(0.2), A.silence(0.3)), False
    if name == "snd_bus_start":
        n = A.ns(1.3)
        f = np.concatenate([np.linspace(35, 70, n // 2), np.linspace(70, 55, n - n // 2)])
        eng = A.band(A.osc(f, 1.3, "saw", 10), 40, 900) * A.env(n, 0.05, 0.2)
        hiss = A.band(A.noise(0.4, 8), 3000, 9000) * A.env(A.ns(0.4), 0.005, 0.2) * 0.4
        return A.add_at(eng, hiss, 0.0), False
    if name == "eff_common_main_bus":
        dur = 2.0  # 40 Hz and 8 Hz both fit a whole number of cycles
        t = A.t_axis(dur)
        eng = A.osc(40, dur, "saw", 12) * (0.7 + 0.3 * np.sin(2 * np.pi * 8 * t))
        rum = A.band(A.noise(dur, 12), 60, 400)
        return A.band(eng, 30, 1200) + 0.3 * rum, True
    if name in ("eff_common_rain", "eff_common_snow"):
        return _weather_loop(name.endswith("rain")), True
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
        return M.song([132, 100, 116][k - 1], 40 + k, lead=["marimba", "bell", "lead"][k - 1], loop=False,
                      key=[0, 5, 2][k - 1], form="A", bars=3), False
    songs = {  # bpm, seed, lead, key, form
        "back": (112, 1, "marimba", 0, "ABAC"), "bgm_choice": (120, 2, "bell", 5, "ABAC"),
        "intro_job": (100, 3, "pluck", 2, "ABAC"), "play_job": (126, 4, "marimba", 7, "ABACAB"),
        "end_job": (108, 5, "bell", 0, "ABAC"),
    }
    if name in songs:
        bpm, seed, lead, key, form = songs[name]
        return M.song(bpm, seed, lead=lead, key=key, pad=name in ("intro_job", "end_job"), form=form), True
    if name.startswith("brumo"):
        tune = _chime([12, 16, 19, 24, 28], 0.14, "marimba", 1.2)
        spark = _chime([36, 40, 43, 48], 0.05, "bell", 0.8) * 0.5
        A.add_at(tune, spark, 0.7)
        lang = "kr" if name == "brumo" else "en"
        voice = say(lang, "안녕, 친구들!" if lang == "kr" else "Hello, friends!", "narrator")
        out = A.silence(max(len(tune) / A.RATE, 1.0 + len(voice) / A.RATE) + 0.2)
        # the greeting sits on top of the jingle as a narration sits on the music
        A.add_at(out, tune * A.gain_to(tune, A.MUSIC_LUFS + 2), 0)
        A.add_at(out, A.trim_lead(voice) * A.gain_to(voice, A.SPEECH_LUFS), 1.0)
        return out, False
    if name.startswith("eff_common_choice_"):
        return _cheer(BUS_VOICES.index(name.rsplit("_", 1)[1])), False
    if name.startswith("eff_common_main_bimo_"):
        return _menu_call(int(name[-1])), False
    if name.startswith("eff_common_game2_"):
        return _coo(int(name[-1])), False
    raise KeyError(name)


EFFECTS = (["ui_base_1", "ui_base_2", "ui_base_4", "game_base_3", "game_base_5", "twinkle", "eff_common_stop",
            "eff_common_main_bus", "eff_common_rain", "eff_common_snow", "bgm_choice", "intro_job", "play_job",
            "end_job"] + ["eff_common_choice_" + v for v in BUS_VOICES]
           + ["eff_common_main_bimo_%d" % n for n in (1, 2, 3)] + ["eff_common_game2_%d" % n for n in range(1, 7)])
GAME_EFFECTS = (["snd_stick", "snd_bbang", "snd_arrow", "snd_up", "snd_bus_start"]
                + ["snd_music_%d" % k for k in (1, 2, 3)] + ["snd_tv_%d" % k for k in (2, 3, 4, 5)]
                + ["snd_animal_%s" % c for c in "abcd"])
ROOT = ["back", "brumo", "brumo_en"]


def level(name):
    """Loudness in LUFS: voices on top, effects a little under, music and ambience well under."""
    if name in MUSIC:
        return A.MUSIC_LUFS
    if name in AMBIENT:
        return A.AMBIENT_LUFS
    if name.startswith(("brumo", "eff_common_game2_")):
        return A.SPEECH_LUFS
    return A.EFFECT_LUFS
