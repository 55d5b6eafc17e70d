"""Job bodies for sounds: one effect or one speech line, written to one or more paths."""
from . import audio, sfx


def effect(w, paths, name):
    x, loop = sfx.make(name)
    data = audio.mp3_bytes(audio.finish(x, loop))
    for p in paths:
        w.data(p, data)


def speech(w, paths, lang, text, voice):
    variant, pitch = voice
    data = audio.mp3_bytes(audio.finish(audio.speak(lang, text, pitch, variant)))
    for p in paths:
        w.data(p, data)
