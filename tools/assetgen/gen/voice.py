"""Job bodies for sounds: one effect or one speech line, written to one or more paths."""
from . import audio, sfx
from .speech import say


def effect(w, paths, name):
    x, loop = sfx.make(name)
    x = audio.finish(x, loop, sfx.level(name))
    # Effects with nothing to hear above 11 kHz are stored at half the rate (smaller files);
    # music keeps the full rate.
    half = name not in sfx.MUSIC and audio.fits_half_rate(x)
    data = audio.mp3_bytes(x, audio.HALF_RATE if half else audio.RATE)
    for p in paths:
        w.data(p, data)


def speech(w, paths, lang, text, speaker):
    data = audio.mp3_bytes(audio.finish(say(lang, text, speaker), target=audio.SPEECH_LUFS))
    for p in paths:
        w.data(p, data)
