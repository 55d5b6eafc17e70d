"""Every text the game shows or speaks, in Korean and English: text tables, captions, narrations.

Spoken lines are short and kind, for a small child. speech() maps output paths without
".mp3" to (language, text, speaker); a speaker is a name of gen/speech.py's table: each bus
keeps its own, the narrator is a warm female voice, the passengers take turns. Only files that
come in a Korean and an English variant speak; the sounds both languages share have no words
(gen/sfx.py).
"""
from . import bustable
from .palette import BUSES

# The words of the answers; the box puts a picture beside each (play and home on the questions
# about leaving, a tick and a cross on the others) and colours the inviting one green.
ANSWERS = {"kr": {"no": "아니요", "yes": "네"}, "en": {"no": "No", "yes": "Yes"}}
# The grown-ups' settings: the only screen of the menu with words about the game itself.
GROWNUPS = {
    "kr": {"grownups_title": "보호자 설정", "grownups_music": "음악", "grownups_voices": "목소리",
           "grownups_effects": "효과음", "grownups_limit": "하루에 탈 수 있는 횟수", "grownups_off": "끔",
           "grownups_today": "오늘 탄 횟수: %d", "grownups_reset": "다시 세기"},
    "en": {"grownups_title": "For grown-ups", "grownups_music": "Music", "grownups_voices": "Voices",
           "grownups_effects": "Effects", "grownups_limit": "Rides a day", "grownups_off": "Off",
           "grownups_today": "Rides today: %d", "grownups_reset": "Count again"},
}
THEME = {
    "kr": {"finish": "벌써 그만할까요?", "lang_change": "English로 바꿀까요?", **ANSWERS["kr"], **GROWNUPS["kr"]},
    "en": {"finish": "Do you want to stop playing?", "lang_change": "Change the language to 한국어?", **ANSWERS["en"],
           **GROWNUPS["en"]},
}
GAME = {
    "kr": {"ask_exit": "버스 놀이를 그만할까요?", "finish": "끝", **ANSWERS["kr"]},
    "en": {"ask_exit": "Do you want to leave the bus ride?", "finish": "The end", **ANSWERS["en"]},
}
CAPTIONS = {
    "kr": {"opText": "버스를 타고 친구들을 만나러 가요!", "edText": "친구들을 모두 태웠어요. 참 잘했어요!"},
    "en": {"opText": "Let's ride the bus and meet our friends!", "edText": "Everyone is aboard. Great job!"},
}

VOICE = {"mugo": "mugo", "hoky": "hoky", "bimo": "bimo", "nelu": "nelu"}
NARRATOR = "narrator"
KIDS = ["kid%d" % n for n in range(1, 7)]
NAMES = {"kr": {"mugo": "무고", "hoky": "호키", "bimo": "비모", "nelu": "넬루"},
         "en": {"mugo": "Mugo", "hoky": "Hoky", "bimo": "Bimo", "nelu": "Nelu"}}
COLOUR = {"kr": {"red": "빨간", "green": "초록", "blue": "파란", "yellow": "노란"},
          "en": {"red": "red", "green": "green", "blue": "blue", "yellow": "yellow"}}

CARDS = {  # card id -> (Korean, English)
    1: ("사과 카드!", "An apple card!"), 2: ("풍선 카드!", "A balloon card!"),
    3: ("곰 인형 카드!", "A teddy bear card!"), 4: ("꽃 카드!", "A flower card!"),
    5: ("공 카드!", "A ball card!"), 6: ("책 카드!", "A book card!"), 7: ("아이스크림 카드!", "An ice cream card!"),
}

GREETINGS = {
    "kr": ["빵빵! 출발해요!", "앞을 잘 보고 달려요!", "친구들이 기다려요!"],
    "en": ["Beep beep! Here we go!", "Watch the road with me!", "Our friends are waiting!"],
}
CALLS = {
    "kr": ["여기 봐요!", "저 여기 있어요!", "나도 봐 줘요!", "안녕, 여기야!", "나 좀 봐요!", "여기요, 여기!"],
    "en": ["Look at me!", "I'm over here!", "Here I am!", "Hello, over here!", "Can you see me?", "Yoo-hoo, here!"],
}


def _voice_lines():
    out = {}
    for lang in ("kr", "en"):
        folder = "sound/%s/" % lang
        # The questions about leaving are read aloud as their box opens.
        out[folder + "narr_ask_exit"] = (lang, GAME[lang]["ask_exit"], NARRATOR)
        out[folder + "narr_finish"] = (lang, THEME[lang]["finish"], NARRATOR)
        out[folder + "narr_choice"] = (lang, {"kr": "오늘은 어떤 버스를 탈까? 버스를 눌러 봐!",
                                            "en": "Which bus shall we ride today? Tap a bus!"}[lang], NARRATOR)
        for b in BUSES:
            v, name, col = b["voice"], NAMES[lang][b["voice"]], COLOUR[lang][b["word"]]
            op = {"kr": "안녕, 나는 %s 버스 %s야! 친구들 태우러 가자!" % (col, name),
                  "en": "Hi, I'm %s, the %s bus! Let's pick up our friends!" % (name, col)}[lang]
            ed = {"kr": "와, 다 왔다! 같이 타 줘서 고마워!", "en": "Hooray, we made it! Thanks for riding with me!"}[lang]
            out[folder + "narr_op_" + v] = (lang, op, VOICE[v])
            out[folder + "narr_ed_" + v] = (lang, ed, VOICE[v])
            stem = bustable.of_colour(b["word"])["greeting"]
            for n, text in enumerate(GREETINGS[lang], 1):
                out[folder + stem + str(n)] = (lang, text, VOICE[v])
    return out


def speech():
    """Every spoken file of the tree: path without extension -> (language, text, voice)."""
    out = _voice_lines()
    out["sound/title"] = ("kr", "버스 타기!", NARRATOR)
    out["sound/title_en"] = ("en", "Bus ride!", NARRATOR)
    for lang, folder in (("kr", "game0_0/"), ("en", "game0_0_en/")):
        for n, (kr, en) in CARDS.items():
            out[folder + "card_%d" % n] = (lang, kr if lang == "kr" else en, NARRATOR)
        for n in range(1, 7):
            out[folder + "sound/snd_2_%d" % n] = (lang, CALLS[lang][n - 1], KIDS[n - 1])
        # Both folders carry both languages of these two, as the game asks for both names.
        for suffix, ln in (("", "kr"), ("_en", "en")):
            out[folder + "sound/narr_1" + suffix] = (ln, {
                "kr": "출발! 친구가 기다리면 빵빵 경적을 눌러 줘!",
                "en": "Let's go! A friend at the stop? Press the horn!"}[ln], NARRATOR)
            out[folder + "sound/narr_2" + suffix] = (ln, {
                "kr": "누가 부르고 있을까? 부르는 친구를 눌러 줘!",
                "en": "Who is calling? Tap the friend who calls!"}[ln], NARRATOR)
    return out


def calm_speech():
    """The good night of the sleeping bus, whispered by the narrator: nothing asks the child
    to stay or to come back."""
    return {"sound/kr/narr_sleep": ("kr", "버스가 코 자요. 잘 자, 버스야.", NARRATOR),
            "sound/en/narr_sleep": ("en", "The bus is fast asleep. Good night, bus.", NARRATOR)}


def text_table(pairs):
    """The key/value XML text table the game reads (top-level element "dict")."""
    def esc(s):
        return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    body = "".join("  <key>%s</key>\n  <string>%s</string>\n" % (esc(k), esc(v)) for k, v in sorted(pairs.items()))
    return '<?xml version="1.0" encoding="UTF-8"?>\n<dict>\n' + body + "</dict>\n"
