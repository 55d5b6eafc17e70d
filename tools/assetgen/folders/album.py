"""album/: the card album's book, page arrows and first-page picture, and the main menu's
album button (main/button_album.png)."""
from gen import album, emit
from gen.job import Job


def jobs():
    return [
        Job("album/book", emit.image, (["album/book.png"], album.book), 3),
        Job("album/arrow_next", emit.image, (["album/arrow_next.png"], album.arrow, 1)),
        Job("album/arrow_previous", emit.image, (["album/arrow_previous.png"], album.arrow, -1)),
        Job("album/empty", emit.image, (["album/empty.png"], album.empty)),
        Job("album/button", emit.image, (["main/button_album.png"], album.button)),
    ]
