"""sleep/: the end of play for today (the depot at night, the four buses asleep, the sleep
bubble), with its lullaby and good night, and the card album's page-turn sound."""
from gen import audio, calm, emit, texts, voice
from gen.job import Job


def _calm_sound(w, paths, name):
    x, loop = calm.make(name)
    level = audio.MUSIC_LUFS if name in calm.MUSIC else audio.EFFECT_LUFS
    data = audio.mp3_bytes(audio.finish(x, loop, level))
    for p in paths:
        w.data(p, data)


def jobs():
    out = [
        Job("sleep/depot", emit.image, (["sleep/depot.png"], calm.depot_night), 3),
        Job("sleep/bubble", emit.image, (["sleep/bubble.png"], calm.bubble)),
    ]
    out += calm.bus_jobs(Job, emit)
    out += [Job("sound/" + n, _calm_sound, (["sound/%s.mp3" % n], n), 4) for n in calm.SOUNDS]
    for path, (lang, text, speaker) in sorted(texts.calm_speech().items()):
        out.append(Job(path, voice.speech, ([path + ".mp3"], lang, text, speaker), 2))
    return out
