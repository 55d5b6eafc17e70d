"""Instruments and the tunes of the music loops.

A loop is a form of 8-bar sections, e.g. "ABAC": A is the tune, B a second tune over other
chords with a walking bass, C a lighter bridge (pad, bells, no kick), and a section that comes
back is varied (its answer phrase changes and a second voice joins). Each section ends on a
drum fill, the last bar leads back to the first, and tails wrap, so the loop repeats without a
seam; at a child's ride length it plays a few times, not ten.
"""
import numpy as np

from . import audio as A


def note_freq(semitone, base=261.63):
    return base * 2 ** (semitone / 12)


def instrument(kind, freq, dur):
    n = A.ns(dur)
    t = np.arange(n) / A.RATE
    if kind == "marimba":
        x = np.sin(2 * np.pi * freq * t) + 0.25 * np.sin(2 * np.pi * freq * 4 * t) * np.exp(-t * 30)
        return x * A.env(n, 0.002, 0.03, decay=5)
    if kind == "bell":
        x = np.sin(2 * np.pi * freq * t) + 0.4 * np.sin(2 * np.pi * freq * 2.76 * t) * np.exp(-t * 8)
        return x * A.env(n, 0.002, 0.05, decay=3.5)
    if kind == "pluck":
        x = sum(np.sin(2 * np.pi * freq * k * t) * np.exp(-t * (3 + 2.5 * k)) / k for k in range(1, 7))
        return x * A.env(n, 0.002, 0.03)
    if kind == "lead":
        vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t)
        return A.osc(freq * vib, dur, "square", 5) * A.env(n, 0.01, 0.06, decay=1.5) * 0.8
    if kind == "flute":
        vib = 1 + 0.006 * np.sin(2 * np.pi * 5 * t) * np.minimum(1, t * 4)
        x = A.osc(freq * vib, dur) + 0.15 * A.osc(freq * 2 * vib, dur)
        return x * A.env(n, 0.04, 0.08, decay=0.8)
    if kind == "bass":
        return (A.osc(freq, dur, "tri") + 0.3 * np.sin(2 * np.pi * freq * 2 * t)) * A.env(n, 0.005, 0.05, decay=2.5)
    if kind == "pad":
        x = A.osc(freq, dur, "tri") + 0.5 * A.osc(freq * 1.005, dur, "tri")
        return x * A.env(n, 0.15, 0.2) * 0.5
    raise ValueError(kind)


def kick(dur=0.3):
    t = A.t_axis(dur)
    f = 45 + 110 * np.exp(-t * 30)
    return A.osc(f, dur) * A.env(len(t), 0.001, 0.05, decay=12)


def snare(seed, dur=0.18):
    x = A.band(A.noise(dur, seed), 1200, 7000) * 1.5 + 0.4 * A.osc(190, dur)
    return x * A.env(len(x), 0.001, 0.04, decay=22)


def hat(seed, dur=0.06):
    return A.band(A.noise(dur, seed), 6000, None) * A.env(A.ns(dur), 0.001, 0.02, decay=60) * 0.8


# chord roots in semitones over the key; 9 and 4 are minor chords
PROGRESSIONS = [[0, 7, 9, 5], [0, 5, 7, 0], [0, 9, 5, 7], [0, 4, 5, 7]]
BRIDGES = [[5, 7, 4, 9], [9, 5, 0, 7], [5, 0, 5, 7]]
PENTA = [0, 2, 4, 7, 9, 12, 14, 16]
RHYTHMS = [[1, 1, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 2], [1, 0.5, 0.5, 2], [2, 1, 1], [0.5, 0.5, 0.5, 0.5, 2]]
SECTION_BARS = 8


def _chord(root):
    return (0, 3, 7) if root % 12 in (9, 4) else (0, 4, 7)


def _melody(rng, bars, cadence_home):
    """(bar, beat, length, scale degree) notes: a random walk on the pentatonic scale whose
    phrases end every four bars, the last one at home."""
    notes, degree = [], 2
    for bar in range(bars):
        rhythm = RHYTHMS[rng.integers(len(RHYTHMS))] if bar % 4 != 3 else [1, 1, 2]
        at = 0.0
        for i, d in enumerate(rhythm):
            degree = int(np.clip(degree + rng.integers(-2, 3), 0, len(PENTA) - 1))
            if bar % 4 == 3 and i == len(rhythm) - 1:
                degree = 0 if (cadence_home and bar == bars - 1) else 2
            notes.append((bar, at, d, degree))
            at += d
    return notes


class _Tune:
    def __init__(self, bpm, seed, lead, key, drums, pad, swing, loop, length):
        self.beat = 60 / bpm
        self.seed, self.lead, self.key, self.drums, self.pad, self.swing = seed, lead, key, drums, pad, swing
        self.out = np.zeros(A.ns(length) + (0 if loop else A.ns(1.5)))
        self.loop = loop

    def place(self, s, at):
        (A.mix_at if self.loop else A.add_at)(self.out, s, at)

    def note(self, kind, semitone, at, beats, gain):
        self.place(instrument(kind, note_freq(semitone + self.key), beats * self.beat) * gain, at)

    def section(self, letter, first_bar, bars, visit, last):
        b = self.beat
        prog = (PROGRESSIONS if letter != "B" else BRIDGES)[(self.seed + (letter == "B")) % 3]
        rng = np.random.default_rng(self.seed * 97 + ord(letter))
        tune = _melody(rng, bars, last)
        if visit:   # the answer phrase changes when a section comes back
            answer = _melody(np.random.default_rng(self.seed * 97 + ord(letter) + 1000 * visit), bars, last)
            tune = [n for n in tune if n[0] < 4] + [n for n in answer if n[0] >= 4]
        bridge = letter == "C"
        lead = "bell" if bridge else ("flute" if letter == "B" and self.lead != "bell" else self.lead)
        for bar in range(bars):
            root = prog[bar % 4]
            t0 = (first_bar + bar) * 4 * b
            chord = _chord(root)
            if letter == "B":
                for k, iv in enumerate((0, 7, 12, 7)):
                    self.note("bass", root - 24 + iv, t0 + k * b, 0.95, 0.5)
            elif bridge:
                self.note("bass", root - 24, t0, 3.6, 0.45)
            else:
                for k in (0, 2):
                    self.note("bass", root - 24, t0 + k * b, 1.8, 0.55)
            if bridge or self.pad:
                for iv in chord:
                    self.note("pad", root + iv - 12, t0, 4, 0.16 if bridge else 0.12)
            if not bridge:
                for k in range(4):
                    for iv in chord:
                        self.note("pluck", root + iv, t0 + k * b + (0.5 * b if letter != "B" else 0), 0.9, 0.12)
            if self.drums:
                self.beat_bar(t0, first_bar + bar, soft=bridge, fill=bar == bars - 1)
        for bar, at, d, degree in tune:
            t0 = (first_bar + bar) * 4 * b
            sw = self.swing * b if at % 1 == 0.5 else 0
            octave = 12 * (lead == "bell")
            self.note(lead, PENTA[degree] + octave, t0 + at * b + sw, d * 1.4, 0.42)
            if visit and letter == "A" and at % 1 == 0:   # a second voice a step above, softly
                high = PENTA[min(len(PENTA) - 1, degree + 2)]
                self.note("bell", high + 12, t0 + at * b + sw, d * 1.2, 0.12)

    def beat_bar(self, t0, bar, soft, fill):
        b, s = self.beat, self.seed
        for k in range(4):
            if not soft and k % 2 == 0:
                self.place(kick() * 0.6, t0 + k * b)
            elif not soft and not (fill and k == 3):
                self.place(snare(s * 100 + bar * 4 + k) * 0.25, t0 + k * b)
            for h in (0, 0.5):
                self.place(hat(s * 1000 + bar * 8 + k * 2 + int(h * 2)) * (0.1 if soft else 0.18), t0 + (k + h) * b)
        if fill:   # four rising snare sixteenths into the next section
            for i in range(4):
                self.place(snare(s * 7 + bar * 16 + i, 0.12) * (0.12 + 0.05 * i), t0 + (3 + i / 4) * b)


def song(bpm, seed, lead="marimba", key=0, drums=True, swing=0.0, loop=True, pad=False, form="ABAC", bars=None):
    """A cheerful pentatonic tune in the given form of 8-bar sections; bars cuts a short one."""
    plan, seen = [], {}
    total = 0
    for letter in form:
        n = SECTION_BARS if bars is None else min(SECTION_BARS, bars - total)
        if n <= 0:
            break
        plan.append((letter, total, n, seen.get(letter, 0)))
        seen[letter] = seen.get(letter, 0) + 1
        total += n
    t = _Tune(bpm, seed, lead, key, drums, pad, swing, loop, total * 4 * 60 / bpm)
    for i, (letter, first, n, visit) in enumerate(plan):
        t.section(letter, first, n, visit, i == len(plan) - 1)
    return t.out
