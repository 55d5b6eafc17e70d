"""The page held as a child holds a phone, in headless Chromium on loopback: a long touch
opens nothing (no context menu, no selection, no zoom) on the loading page and on the
canvas, and a window held upright shows the wordless notice to turn it."""
import base64
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from test_web import PageTest, moments  # noqa: E402
import driver  # noqa: E402

# Records every context menu event that reaches the window and whether it was refused.
WATCH = """(() => {
  window.menus = [];
  window.addEventListener('contextmenu', (e) => menus.push(e.defaultPrevented));
  return true;
})()"""


class LongPressesDoNothing(PageTest):
    def long_touch(self, x, y):
        b = self.browser
        b.touch("touchStart", [(x, y, 0)])
        b.pump(1.5)
        b.touch("touchEnd", [])
        b.pump(0.3)

    def expect_nothing_opened(self, what):
        b = self.browser
        self.assertEqual(b.evaluate("String(getSelection())"), "", what)
        self.assertTrue(b.evaluate("menus.every((refused) => refused)"), what)
        # The same menu asked for directly is refused as well.
        self.assertFalse(b.evaluate(
            "document.elementFromPoint(200, 200).dispatchEvent("
            "new MouseEvent('contextmenu', {bubbles: true, cancelable: true}))"), what)
        self.assertEqual(b.evaluate("visualViewport.scale"), 1, what)

    def test_a_long_touch_on_the_loading_page_and_on_the_canvas(self):
        b = self.browser
        b.send("Emulation.setDeviceMetricsOverride",
               {"width": 844, "height": 390, "deviceScaleFactor": 2, "mobile": True})
        b.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        b.open(self.server.page(lang="en"))
        b.wait_for(lambda: b.evaluate("!!document.getElementById('loading')"), 30, "the page")
        self.assertTrue(b.evaluate(WATCH))
        for element in ("body", "#loading", "#canvas"):
            style = "getComputedStyle(document.querySelector('%s'))" % element
            self.assertEqual(b.evaluate(style + ".userSelect"), "none", element)
            self.assertEqual(b.evaluate(style + ".touchAction"), "none", element)
        # On the loading page (the road and the bus), before the game draws.
        self.long_touch(422, 180)
        self.expect_nothing_opened("the loading page")
        # On the canvas once the game plays; two quick taps do not zoom either.
        b.wait_for(lambda: "web: first frame" in b.console, 120, "the first frame")
        self.long_touch(422, 195)
        for _ in range(2):
            b.touch("touchStart", [(300, 200, 0)])
            b.touch("touchEnd", [])
        b.pump(0.5)
        self.expect_nothing_opened("the canvas")


class HeldUpright(PageTest):
    def test_an_upright_window_shows_the_notice_to_turn_it(self):
        b = self.browser
        b.open(self.server.page(autoplay="", touch_driver="page", rides=1, bus=0,
                                weather="sunny", time="day", lang="en"))
        driver.play_until(b, lambda: "scene main" in moments(b.console), 120, "the main menu")
        b.send("Emulation.setDeviceMetricsOverride",
               {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        b.wait_for(lambda: b.evaluate("[canvas.width, canvas.height].join('x')") == "390x844",
                   20, "the canvas upright")
        b.pump(1.0)
        from PIL import Image
        shot = Image.open(io.BytesIO(base64.b64decode(
            b.send("Page.captureScreenshot", {"format": "png"})["data"]))).convert("RGB")
        # The notice's backdrop in the corners, its picture across the middle.
        self.assertEqual(shot.getpixel((3, 3)), (255, 236, 200))
        self.assertEqual(shot.getpixel((386, 840)), (255, 236, 200))
        middle = [shot.getpixel((x, 422)) for x in range(0, 390, 6)]
        self.assertGreater(sum(p != (255, 236, 200) for p in middle), len(middle) // 3)


if __name__ == "__main__":
    unittest.main()
