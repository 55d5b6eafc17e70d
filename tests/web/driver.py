"""Plays the page's scripted child with real input: the child (in the page, with
touch-driver=page) decides where its finger goes and writes each step on the console
("busride-touch: down X Y"), and the game waits until that step comes back; this driver
sends each step as a real mouse event (or, asked to, a real touch of one finger) through
the browser, which reaches the game as any mouse or finger would."""
import time

KINDS = {"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}
PREFIX = "busride-touch: "


TOUCHES = {"down": "touchStart", "move": "touchMove", "up": "touchEnd"}


def forward_touches(browser, sent_so_far, touch=False):
    """Sends the steps written since sent_so_far console lines; returns the new count."""
    lines = browser.console
    while sent_so_far < len(lines):
        line = lines[sent_so_far]
        sent_so_far += 1
        if not line.startswith(PREFIX):
            continue
        phase, x, y = line[len(PREFIX):].split()
        if touch:
            if phase in TOUCHES:
                points = [] if phase == "up" else [(float(x), float(y), 1)]
                browser.touch(TOUCHES[phase], points)
            continue
        kind = KINDS.get(phase)
        if kind == "mousePressed":
            browser.mouse("mouseMoved", float(x), float(y))  # a mouse is there first
        if kind:
            browser.mouse(kind, float(x), float(y))
    return sent_so_far


def play_until(browser, done, timeout, what, touch=False):
    """Forwards the child's finger until done() is true; the number of steps sent. The
    browser remembers how far its console was read, across calls and reloads."""
    read = getattr(browser, "touches_read", 0)
    deadline = time.time() + timeout
    while not done():
        if time.time() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s; console tail:\n  %s"
                                 % (timeout, what, "\n  ".join(browser.console[-15:])))
        read = browser.touches_read = forward_touches(browser, read, touch)
        browser.pump(0.005)
    return sum(1 for line in browser.console if line.startswith(PREFIX))
