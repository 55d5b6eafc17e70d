"""Job bodies for sounds: one effect or one speech line, written to one or more paths."""
from . import audio, sfx
from .speech import say


def effect(w, paths, name):
    x, loop = sfx.make(name)
    data = audio.mp3_bytes(audio.finish(x, loop, sfx.level(name)))
    for p in paths:
        w.data(p, data)


def speech(w, paths, lang, text, speaker):
    data = audio.mp3_bytes(audio.finish(say(lang, text, speaker), target=audio.SPEECH_LUFS))
    for p in paths:
        w.data(p, data)
