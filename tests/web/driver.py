"""Plays the page's scripted child with real input: the child (in the page, with
touch-driver=page) decides where its finger goes and leaves the steps in
window.busride.touches; this driver takes them and sends each as a real mouse event
through the browser, which reaches the game as any mouse would."""

KINDS = {"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}


def forward_touches(browser):
    """Sends the steps waiting in the page; returns how many."""
    steps = browser.evaluate("window.busride ? window.busride.touches.splice(0) : []") or []
    for step in steps:
        kind = KINDS.get(step["phase"])
        if kind:
            browser.mouse(kind, step["x"], step["y"])
    return len(steps)


def play_until(browser, done, timeout, what):
    """Forwards the child's finger until done() is true."""
    sent = [0]

    def check():
        sent[0] += forward_touches(browser)
        return done()

    browser.wait_for(check, timeout, what)
    return sent[0]
