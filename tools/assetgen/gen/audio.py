"""Sound synthesis, speech, loudness and mp3 encoding.

Signals are mono float64 numpy arrays at RATE. Every sound is normalised to TARGET_LUFS with
our own K-weighted, gated measurement (the broadcast loudness method; the filters are applied
in the frequency domain), kept below PEAK with a soft limiter, stripped of leading silence
and encoded with fixed encoder flags and no metadata, so equal inputs give equal bytes.
"""
import io
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
TARGET_LUFS = -16.0
PEAK = 0.89          # -1 dBFS before encoding
PEAK_DECODED = 0.97
ESPEAK_VOICE = {"kr": "ko", "en": "en-us"}


def t_axis(dur):
    return np.arange(int(round(dur * RATE))) / RATE


def env(n, attack=0.005, release=0.05, decay=None):
    """Attack/release envelope of n samples, optionally with an exponential decay (1/s)."""
    t = np.arange(n) / RATE
    e = np.ones(n)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    e[:a] = np.linspace(0, 1, a)
    e[-r:] *= np.linspace(1, 0, r)
    if decay:
        e *= np.exp(-decay * t)
    return e


def osc(freq, dur, shape="sine", harmonics=6):
    """freq may be a number or an array (a glide) of the output's length."""
    n = int(round(dur * RATE))
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,))
    phase = 2 * np.pi * np.cumsum(f) / RATE
    if shape == "sine":
        return np.sin(phase)
    if shape == "tri":
        return (2 / np.pi) * np.arcsin(np.sin(phase))
    out = np.zeros(n)
    for k in range(1, harmonics + 1):
        if shape == "square" and k % 2 == 0:
            continue
        out += np.sin(k * phase) / k
    return out / 1.2


def noise(dur, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(round(dur * RATE)))


def band(x, lo=None, hi=None, soft=0.15):
    """Frequency-domain band limit with soft edges (lo/hi in Hz)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    g = np.ones_like(f)
    if lo:
        g *= 1 / (1 + (lo / np.maximum(f, 1e-3)) ** (2 / soft * 0.3))
    if hi:
        g *= 1 / (1 + (f / hi) ** (2 / soft * 0.3))
    return np.fft.irfft(spectrum * g, len(x))


def mix_at(dst, src, at):
    """Add src into dst starting at second at, wrapping past the end (for seamless loops)."""
    i = int(round(at * RATE)) % len(dst)
    n = len(src)
    end = min(len(dst), i + n)
    dst[i:end] += src[:end - i]
    rest = src[end - i:]
    while len(rest):
        k = min(len(dst), len(rest))
        dst[:k] += rest[:k]
        rest = rest[k:]
    return dst


def silence(dur):
    return np.zeros(int(round(dur * RATE)))


def concat(*parts):
    return np.concatenate(parts)


# -- instruments ---------------------------------------------------------------------------

def note_freq(semitone, base=261.63):
    return base * 2 ** (semitone / 12)


def instrument(kind, freq, dur):
    n = int(round(dur * RATE))
    t = np.arange(n) / RATE
    if kind == "marimba":
        x = np.sin(2 * np.pi * freq * t) + 0.25 * np.sin(2 * np.pi * freq * 4 * t) * np.exp(-t * 30)
        return x * env(n, 0.002, 0.03, decay=5)
    if kind == "bell":
        x = np.sin(2 * np.pi * freq * t) + 0.4 * np.sin(2 * np.pi * freq * 2.76 * t) * np.exp(-t * 8)
        return x * env(n, 0.002, 0.05, decay=3.5)
    if kind == "pluck":
        x = sum(np.sin(2 * np.pi * freq * k * t) * np.exp(-t * (3 + 2.5 * k)) / k for k in range(1, 7))
        return x * env(n, 0.002, 0.03)
    if kind == "lead":
        vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t)
        return osc(freq * vib, dur, "square", 5) * env(n, 0.01, 0.06, decay=1.5) * 0.8
    if kind == "bass":
        return (osc(freq, dur, "tri") + 0.3 * np.sin(2 * np.pi * freq * 2 * t)) * env(n, 0.005, 0.05, decay=2.5)
    if kind == "pad":
        x = osc(freq, dur, "tri") + 0.5 * osc(freq * 1.005, dur, "tri")
        return x * env(n, 0.15, 0.2) * 0.5
    raise ValueError(kind)


def kick(dur=0.3):
    t = t_axis(dur)
    f = 45 + 110 * np.exp(-t * 30)
    return osc(f, dur) * env(len(t), 0.001, 0.05, decay=12)


def snare(seed, dur=0.18):
    x = band(noise(dur, seed), 1200, 7000) * 1.5 + 0.4 * osc(190, dur)
    return x * env(len(x), 0.001, 0.04, decay=22)


def hat(seed, dur=0.06):
    return band(noise(dur, seed), 6000, None) * env(int(dur * RATE), 0.001, 0.02, decay=60) * 0.8


PROGRESSIONS = [[0, 7, 9, 5], [0, 5, 7, 0], [0, 9, 5, 7], [0, 4, 5, 7]]
PENTA = [0, 2, 4, 7, 9, 12, 14, 16]


def song(bpm, bars, seed, lead="marimba", key=0, drums=True, swing=0.0, loop=True, pad=False):
    """A cheerful pentatonic tune: bass, chords, melody and light drums; loops seamlessly."""
    rng = np.random.default_rng(seed)
    beat = 60 / bpm
    total = bars * 4 * beat
    out = np.zeros(int(round(total * RATE)) + (0 if loop else int(RATE * 1.5)))
    place = (lambda s, at: mix_at(out, s, at)) if loop else (lambda s, at: _add(out, s, at))
    prog = PROGRESSIONS[seed % len(PROGRESSIONS)]
    degree = 2
    for bar in range(bars):
        root = prog[bar % 4] + key
        t0 = bar * 4 * beat
        for b in (0, 2):
            place(instrument("bass", note_freq(root - 24), beat * 1.8) * 0.55, t0 + b * beat)
        for b in range(4):
            for iv in (0, 4, 7):
                third = iv if prog[bar % 4] not in (9, 4) else (0, 3, 7)[(0, 4, 7).index(iv)]
                place(instrument("pluck", note_freq(root + third), beat * 0.9) * 0.13,
                      t0 + b * beat + beat * 0.5)
        if pad:
            for iv in (0, 4, 7):
                place(instrument("pad", note_freq(root + iv - 12), 4 * beat) * 0.12, t0)
        rhythm = [[1, 1, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 2], [1, 0.5, 0.5, 2]][rng.integers(4)]
        if bar % 4 == 3:
            rhythm = [1, 1, 2]
        at = 0.0
        for i, d in enumerate(rhythm):
            degree = int(np.clip(degree + rng.integers(-2, 3), 0, len(PENTA) - 1))
            if bar % 4 == 3 and i == len(rhythm) - 1:
                degree = 0 if bar == bars - 1 else 2
            f = note_freq(PENTA[degree] + key + 12 * (lead == "bell"))
            sw = swing * beat if (i % 2 == 1) else 0
            place(instrument(lead, f, d * beat * 1.4) * 0.42, t0 + at * beat + sw)
            at += d
        if drums:
            for b in range(4):
                if b % 2 == 0:
                    place(kick() * 0.6, t0 + b * beat)
                else:
                    place(snare(seed * 100 + bar * 4 + b) * 0.25, t0 + b * beat)
                for h in (0, 0.5):
                    place(hat(seed * 1000 + bar * 8 + b * 2 + int(h * 2)) * 0.18, t0 + (b + h) * beat)
    return out


def _add(dst, src, at):
    i = int(round(at * RATE))
    end = min(len(dst), i + len(src))
    if end > i:
        dst[i:end] += src[:end - i]
    return dst


# -- speech --------------------------------------------------------------------------------

def speak(lang, text, pitch=50, variant=None, speed=None):
    """Speech at RATE; variant picks one of espeak-ng's voice variants (f1..f5, m1..m7)."""
    speed = speed or (145 if lang == "kr" else 140)
    voice = ESPEAK_VOICE[lang] + ("+" + variant if variant else "")
    wav = subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed),
                          "-a", "160", "--stdout", text], check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(wav)) as w:
        rate, frames = w.getframerate(), w.readframes(w.getnframes())
    x = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    # espeak speaks at 22.05 kHz: bring it to the common rate.
    n = int(len(x) * RATE / rate)
    x = np.interp(np.arange(n) * rate / RATE, np.arange(len(x)), x)
    return band(x, 90, 9000)


# -- loudness and output -------------------------------------------------------------------

def _k_weight(x):
    pad = len(x) + RATE
    spectrum = np.fft.rfft(x, pad)
    z = np.exp(1j * 2 * np.pi * np.fft.rfftfreq(pad, 1 / RATE) / RATE)
    # High shelf (+4 dB above ~1.7 kHz) then the ~38 Hz high pass of the broadcast method.
    g, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    a = 10 ** (g / 40)
    w0 = 2 * math.pi * fc / RATE
    al = math.sin(w0) / (2 * q)
    cw = math.cos(w0)
    b = [a * ((a + 1) + (a - 1) * cw + 2 * math.sqrt(a) * al), -2 * a * ((a - 1) + (a + 1) * cw),
         a * ((a + 1) + (a - 1) * cw - 2 * math.sqrt(a) * al)]
    d = [(a + 1) - (a - 1) * cw + 2 * math.sqrt(a) * al, 2 * ((a - 1) - (a + 1) * cw),
         (a + 1) - (a - 1) * cw - 2 * math.sqrt(a) * al]
    h1 = (b[0] + b[1] / z + b[2] / z ** 2) / (d[0] + d[1] / z + d[2] / z ** 2)
    q2, fc2 = 0.5003270373253953, 38.13547087613982
    w0 = 2 * math.pi * fc2 / RATE
    al = math.sin(w0) / (2 * q2)
    cw = math.cos(w0)
    b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    d = [1 + al, -2 * cw, 1 - al]
    h2 = (b[0] + b[1] / z + b[2] / z ** 2) / (d[0] + d[1] / z + d[2] / z ** 2)
    return np.fft.irfft(spectrum * h1 * h2, pad)[:len(x)]


def loudness(x):
    """Integrated loudness in LUFS (400 ms blocks, 75 % overlap, absolute and relative gates).
    Sounds shorter than a block are measured as if repeated, which is how a child hears a tap."""
    if len(x) < int(0.4 * RATE):
        x = np.tile(x, int(math.ceil(0.4 * RATE / max(1, len(x)))) + 1)
    y = _k_weight(x)
    blk, hop = int(0.4 * RATE), int(0.1 * RATE)
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, len(y) - blk + 1, hop)
    ms = (c[starts + blk] - c[starts]) / blk
    lk = -0.691 + 10 * np.log10(np.maximum(ms, 1e-12))
    ms = ms[lk > -70]
    if len(ms) == 0:
        return -70.0
    rel = -0.691 + 10 * math.log10(ms.mean()) - 10
    lk = -0.691 + 10 * np.log10(ms)
    gated = ms[lk > rel]
    return -0.691 + 10 * math.log10(gated.mean())


def trim_lead(x, thresh=0.02):
    idx = np.nonzero(np.abs(x) > thresh * max(1e-9, np.abs(x).max()))[0]
    if len(idx) == 0:
        return x
    return x[max(0, idx[0] - int(0.005 * RATE)):]


def finish(x, loop=False):
    """Normalise to the target loudness, limit peaks, trim the start (not for loops)."""
    x = np.asarray(x, dtype=np.float64)
    if not loop:
        x = trim_lead(x)
        x = x * env(len(x), 0.002, 0.01)
    for _ in range(4):
        x = x * 10 ** ((TARGET_LUFS - loudness(x)) / 20)
        peak = np.abs(x).max()
        if peak <= PEAK:
            break
        # soft knee above 0.6: loud transients are rounded instead of clipped
        k = 0.6
        over = np.abs(x) > k
        x[over] = np.sign(x[over]) * (k + (PEAK - k) * np.tanh((np.abs(x[over]) - k) / (PEAK - k)))
    return np.clip(x, -PEAK, PEAK)


def _encode(x):
    """mp3 bytes of a signal. ffmpeg writes to a real file so it can go back and fill in the
    Info frame (exact length, encoder delay and padding for gapless decoders)."""
    pcm = (np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()
    fd, path = tempfile.mkstemp(suffix=".mp3", prefix="assetgen-")
    os.close(fd)
    try:
        cmd = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", str(RATE), "-ac", "1", "-i", "-",
               "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", "-id3v2_version", "0",
               "-write_id3v1", "0", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3", path]
        subprocess.run(cmd, input=pcm, check=True, capture_output=True)
        with open(path, "rb") as f:
            return f.read()
    finally:
        os.remove(path)


def decode_peak(data):
    cmd = ["ffmpeg", "-v", "error", "-nostdin", "-f", "mp3", "-i", "-", "-f", "s16le", "-ac", "1", "-"]
    pcm = subprocess.run(cmd, input=data, check=True, capture_output=True).stdout
    return np.abs(np.frombuffer(pcm, dtype="<i2")).max() / 32768.0


def mp3_bytes(x):
    """Encode; the codec's ringing can lift sharp clicks past full scale, so such a sound is
    turned down until its decoded peak stays below PEAK_DECODED."""
    data = _encode(x)
    for _ in range(4):
        peak = decode_peak(data)
        if peak < PEAK_DECODED:
            break
        x = x * (PEAK_DECODED * 0.97 / peak)
        data = _encode(x)
    return data


def ns(seconds):
    """Sample count of a duration, rounded the way every generator here rounds it."""
    return int(round(seconds * RATE))
