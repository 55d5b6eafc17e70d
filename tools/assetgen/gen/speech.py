"""Spoken lines: English from festival's statistical (HTS) female voice, Korean from espeak-ng's
Klatt synthesiser, the only Korean voice the package archive has.

Each speaker is one entry of SPEAKERS. English speakers are the one recorded voice moved by whole
semitones with its formants (sox's pitch shift: up reads as a child, down as a bigger, calmer
character); Korean speakers are espeak-ng voice variants written for them: a pitch base and range
(the range is the sing-song of the contour), a formant scale (the length of the vocal tract),
light breath instead of espeak's buzz. Both are then filtered gently: no rumble, a soft top above
7 kHz, and a little less edge around 3 kHz where synthetic voices sound hard.
Both synthesisers and the sox chain are deterministic (no dither: sox writes floats).
"""
import os
import re
import subprocess
import tempfile

import numpy as np

from . import audio as A

# name: (English semitones, English speed, Korean pitch base Hz, Korean range Hz, Korean formant %,
#        Korean words a minute); a speaker's two voices sit at about the same pitch, so a bus
#        sounds like itself in either language.
SPEAKERS = {
    "narrator": (1, 0.90, 135, 205, 112, 160),
    "mugo": (-4, 0.88, 100, 145, 98, 150),
    "hoky": (-1, 0.95, 108, 170, 103, 170),
    "bimo": (2, 0.92, 140, 215, 114, 162),
    "nelu": (4, 0.95, 160, 245, 120, 168),
    "kid1": (5, 1.00, 185, 275, 126, 170),
    "kid2": (4, 0.97, 175, 260, 123, 166),
    "kid3": (6, 1.00, 195, 290, 130, 176),
    "kid4": (4, 1.02, 178, 270, 124, 172),
    "kid5": (6, 0.97, 200, 300, 132, 168),
    "kid6": (5, 1.03, 188, 280, 127, 178),
}
KIDS = ["kid%d" % n for n in range(1, 7)]


def _float_pcm(cmd, data=None):
    """Runs a command that ends in a sox chain writing raw mono floats at the common rate."""
    raw = subprocess.run(cmd, input=data, check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64)


def _sox_tail(semitones=0):
    tail = ["-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(A.RATE), "-"]
    if semitones:
        tail += ["pitch", str(semitones * 100)]
    return tail + ["rate", "-v", str(A.RATE)]


def _festival(text, semitones, speed):
    """festival in batch mode; the HTS engine's first "-r" option wins, so ours goes in front."""
    quoted = text.replace("\\", "\\\\").replace('"', '\\"')
    with tempfile.TemporaryDirectory(prefix="assetgen-fest-") as tmp:
        wav = os.path.join(tmp, "out.wav")
        script = os.path.join(tmp, "say.scm")
        with open(script, "w", encoding="utf-8") as f:
            f.write('(voice_cmu_us_slt_arctic_hts)\n'
                    '(set! hts_engine_params (cons (list "-r" %.3f) hts_engine_params))\n'
                    '(utt.save.wave (utt.synth (Utterance Text "%s")) "%s" \'riff)\n' % (speed, quoted, wav))
        subprocess.run(["festival", "--batch", script], check=True, capture_output=True)
        return _float_pcm(["sox", wav] + _sox_tail(semitones))


def _espeak_data():
    out = subprocess.run(["espeak-ng", "--version"], check=True, capture_output=True, text=True).stdout
    m = re.search(r"Data at:\s*(\S+)", out)
    return m.group(1) if m else "/usr/lib/x86_64-linux-gnu/espeak-ng-data"


def variant(name, base, span, formant):
    """An espeak-ng voice variant: Klatt voicing, a touch of breath, the speaker's pitch and size."""
    lines = ["language variant", "name " + name, "gender female", "klatt 3", "pitch %d %d" % (base, span)]
    lines += ["formant %d %d 100 100" % (k, formant + (4 if k >= 3 else 0)) for k in range(9)]
    lines += ["breath 0 1 2 2 2 2 1 1", "flutter 2", "roughness 0"]
    return "\n".join(lines) + "\n"


def _espeak(text, name, base, span, formant, wpm):
    """espeak-ng reads variants only from its data folder: a private folder links the system's
    data and adds the speaker's variant."""
    system = _espeak_data()
    with tempfile.TemporaryDirectory(prefix="assetgen-espeak-") as tmp:
        data = os.path.join(tmp, "espeak-ng-data")
        os.makedirs(os.path.join(data, "voices", "!v"))
        for entry in os.listdir(system):
            if entry != "voices":
                os.symlink(os.path.join(system, entry), os.path.join(data, entry))
        with open(os.path.join(data, "voices", "!v", name), "w", encoding="utf-8") as f:
            f.write(variant(name, base, span, formant))
        wav = subprocess.run(["espeak-ng", "--path=" + tmp, "-v", "ko+" + name, "-s", str(wpm), "-a", "120",
                              "--stdout", text], check=True, capture_output=True).stdout
    return _float_pcm(["sox", "-t", "wav", "-"] + _sox_tail(), wav)


def _soften(x):
    """No rumble, a soft top, 3 kHz edge taken down by about 3 dB."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / A.RATE)
    g = 1 / (1 + (85 / np.maximum(f, 1e-3)) ** 4) / np.sqrt(1 + (f / 7200) ** 6)
    g *= 1 - 0.3 * np.exp(-0.5 * (np.log2(np.maximum(f, 1) / 3000) / 0.6) ** 2)
    return np.fft.irfft(spectrum * g, len(x))


def _tighten(x, longest=0.28):
    """Pauses inside a line (between sentences the synthesisers wait most of a second) shortened
    to a breath and the silence at the end cut, so lines stay short; cuts fall inside silence."""
    hop = A.ns(0.01)
    frames = len(x) // hop
    rms = np.sqrt(np.mean(x[:frames * hop].reshape(frames, hop) ** 2, axis=1))
    quiet = rms < np.abs(x).max() * 10 ** (-48 / 20)
    keep, fade = A.ns(longest), A.ns(0.02)
    out, start, i = [], 0, 0
    while i < frames:
        if not quiet[i]:
            i += 1
            continue
        j = i
        while j < frames and quiet[j]:
            j += 1
        a, b = i * hop, j * hop
        if b - a > keep + fade and a > 0 and j < frames:
            cut_from, cut_to = a + keep // 2, b - keep // 2
            head, tail = x[start:cut_from + fade].copy(), x[cut_to:cut_to + fade]
            head[-fade:] = head[-fade:] * np.linspace(1, 0, fade) + tail * np.linspace(0, 1, fade)
            out.append(head)
            start = cut_to + fade
        i = j
    out.append(x[start:])
    x = np.concatenate(out)
    loud = np.nonzero(np.abs(x) > np.abs(x).max() * 10 ** (-48 / 20))[0]
    end = min(len(x), (loud[-1] if len(loud) else len(x)) + A.ns(0.12))
    return x[:end] * A.env(end, 0.001, 0.05)


def say(lang, text, speaker):
    """One spoken line at the common rate, by a speaker of SPEAKERS."""
    semis, speed, base, span, formant, wpm = SPEAKERS[speaker]
    if lang == "en":
        x = _festival(text, semis, speed)
    else:
        x = _espeak(text, speaker, base, span, formant, wpm)
    return _soften(_tighten(x))
