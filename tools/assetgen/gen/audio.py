"""Sound synthesis, speech, loudness and mp3 encoding.

Signals are mono float64 numpy arrays at RATE. Every sound is normalised to the loudness of its
kind (speech on top, effects a little under it, music and ambient loops well under it, so a
narration always stands out) with our own K-weighted, gated measurement (the broadcast loudness
method; the filters are applied in the frequency domain), kept below PEAK with a soft limiter,
stripped of leading silence and encoded with fixed encoder flags and no metadata, so equal inputs
give equal bytes. The decoded mp3's true peak (4x oversampled) stays at or below TRUE_PEAK_DB.
"""
import io
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
SPEECH_LUFS = -16.0
EFFECT_LUFS = -18.0
MUSIC_LUFS = -23.0   # 7 LU under speech
AMBIENT_LUFS = -26.0
PEAK = 0.79          # -2 dBFS before encoding: the codec's ringing adds up to about a dB
TRUE_PEAK_DB = -1.2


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


def add_at(dst, src, at):
    i = int(round(at * RATE))
    end = min(len(dst), i + len(src))
    if end > i:
        dst[i:end] += src[:end - i]
    return dst


# -- loudness and output -------------------------------------------------------------------

def _k_weight(x):
    pad = 1 << (len(x) + RATE - 1).bit_length()   # a power of two: fast, and room for the tails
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


def gain_to(x, lufs):
    return 10 ** ((lufs - loudness(x)) / 20)


def trim_lead(x, thresh=0.02):
    idx = np.nonzero(np.abs(x) > thresh * max(1e-9, np.abs(x).max()))[0]
    if len(idx) == 0:
        return x
    return x[max(0, idx[0] - int(0.005 * RATE)):]


def finish(x, loop=False, target=EFFECT_LUFS):
    """Normalise to the target loudness, limit peaks, trim the start (not for loops)."""
    x = np.asarray(x, dtype=np.float64)
    if not loop:
        x = trim_lead(x)
        x = x * env(len(x), 0.002, 0.01)
    for _ in range(4):
        x = x * gain_to(x, target)
        peak = np.abs(x).max()
        if peak <= PEAK:
            break
        # soft knee above 0.6: loud transients are rounded instead of clipped
        k = 0.6
        over = np.abs(x) > k
        x[over] = np.sign(x[over]) * (k + (PEAK - k) * np.tanh((np.abs(x[over]) - k) / (PEAK - k)))
    return np.clip(x, -PEAK, PEAK)


HALF_RATE = RATE // 2
# What may lie above the half rate's Nyquist frequency (of the signal's energy) for a sound to
# be stored at the half rate: -45 dB, under anything heard in the game's mix.
HALF_RATE_LOSS = 10 ** (-45 / 10)


def fits_half_rate(x):
    """True when storing the signal at HALF_RATE loses nothing one could hear."""
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    total = spectrum.sum()
    return total > 0 and spectrum[f >= HALF_RATE / 2].sum() / total < HALF_RATE_LOSS


def _resample(x, rate):
    """The signal at another rate, band-limited in the frequency domain (circular, as every
    filter here, so loops stay seamless)."""
    n = int(round(len(x) * rate / RATE))
    spectrum = np.fft.rfft(x)[: n // 2 + 1]
    return np.fft.irfft(spectrum, n) * (n / len(x))


def _encode(x, rate=RATE):
    """mp3 bytes of a signal, stored at rate. ffmpeg writes to a real file so it can go back
    and fill in the Info frame (exact length, encoder delay and padding for gapless decoders)."""
    if rate != RATE:
        x = _resample(x, rate)
    pcm = (np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()
    fd, path = tempfile.mkstemp(suffix=".mp3", prefix="assetgen-")
    os.close(fd)
    try:
        cmd = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", str(rate), "-ac", "1", "-i", "-",
               "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", "-id3v2_version", "0",
               "-write_id3v1", "0", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3", path]
        subprocess.run(cmd, input=pcm, check=True, capture_output=True)
        with open(path, "rb") as f:
            return f.read()
    finally:
        os.remove(path)


def decode(data):
    cmd = ["ffmpeg", "-v", "error", "-nostdin", "-f", "mp3", "-i", "-", "-f", "s16le", "-ac", "1", "-ar", str(RATE),
           "-"]
    pcm = subprocess.run(cmd, input=data, check=True, capture_output=True).stdout
    return np.frombuffer(pcm, dtype="<i2").astype(np.float64) / 32768.0


def true_peak_db(x):
    """Peak of the signal between its samples too, 4x oversampled with a windowed sinc. Only
    the neighbourhoods of the larger samples can hold the peak, so only those are interpolated."""
    if not len(x):
        return -120.0
    x = np.asarray(x, dtype=np.float64)
    top = np.abs(x).max()
    taps = np.arange(-16, 16)
    pad = np.concatenate([np.zeros(16), x, np.zeros(16)])
    near = np.nonzero(np.abs(x) >= 0.5 * top)[0]
    best = top
    for k in (1, 2, 3):
        d = taps + 1 - k / 4   # sample i + k/4 from samples i - 15 .. i + 16
        h = np.sinc(d) * np.kaiser(len(taps), 8.0)
        windows = pad[near[:, None] + 16 + taps[None, :] + 1]
        best = max(best, np.abs(windows @ h).max())
    return 20 * math.log10(max(1e-6, best))


def mp3_bytes(x, rate=RATE):
    """Encode at rate; the codec's ringing can lift sharp clicks past the limit, so such a
    sound is turned down until its decoded true peak stays at TRUE_PEAK_DB or under."""
    data = _encode(x, rate)
    for _ in range(4):
        over = true_peak_db(decode(data)) - TRUE_PEAK_DB
        if over <= 0:
            break
        x = x * 10 ** (-(over + 0.2) / 20)
        data = _encode(x, rate)
    return data


def ns(seconds):
    """Sample count of a duration, rounded the way every generator here rounds it."""
    return int(round(seconds * RATE))
