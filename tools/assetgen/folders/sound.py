"""sound/: effects, music loops and bus voices shared by both languages, and the narrations
under sound/kr/ and sound/en/."""
from gen import sfx, texts, voice
from gen.job import Job


def jobs():
    out = [Job("sound/" + n, voice.effect, (["sound/%s.mp3" % n], n), 8 if n in sfx.MUSIC else 2)
           for n in sfx.EFFECTS]
    for path, (lang, text, speaker) in sorted(texts.speech().items()):
        if path.startswith("sound/"):
            out.append(Job(path, voice.speech, ([path + ".mp3"], lang, text, speaker), 2))
    return out
