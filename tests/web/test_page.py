#!/usr/bin/env python3
"""The browser version's page in headless Chromium: it loads and shows the game's frame.

usage: test_page.py SITE_DIR [SHOTS_DIR]   (SITE_DIR: build/web/site)"""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SITE = os.path.abspath(sys.argv[1])
SHOTS = sys.argv[2] if len(sys.argv) > 2 else None
FRAME_W, FRAME_H = 1200, 600


class Picture:
    """A screenshot: its PNG, its size, and its pixels as RGB bytes (ImageMagick's convert)."""

    def __init__(self, png):
        self.png = png
        self.width, self.height = struct.unpack(">II", png[16:24])
        self.rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                                  check=True, timeout=30).stdout

    def colours(self):
        return {self.rgb[k:k + 3] for k in range(0, len(self.rgb), 3 * 97)}


def drawn(driver):
    """The canvas once the game drew on it: more than a handful of colours."""
    if driver.execute_script("return document.getElementById('loading').style.display") != "none":
        return None
    picture = Picture(driver.find_element("id", "canvas").screenshot_as_png)
    return picture if len(picture.colours()) > 20 else None


def test_page_shows_the_frame(driver, url, deadline):
    started = time.monotonic()
    driver.get(url)
    assert driver.title == "Quibbet Clicker", driver.title
    picture = harness.wait_for("the first frame", lambda: drawn(driver), deadline)
    # For the record only (speed is never asserted): the load to a drawn canvas, to a tenth of a second.
    print(f"     first frame {time.monotonic() - started:.1f} s after the page was asked for")
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        with open(os.path.join(SHOTS, "first_frame.png"), "wb") as f:
            f.write(picture.png)
    width, height = picture.width, picture.height
    assert abs(width / height - FRAME_W / FRAME_H) < 0.02, f"the canvas is {width} x {height}"


CASES = [test_page_shows_the_frame]

if __name__ == "__main__":
    sys.exit(harness.run_cases(SITE, CASES))
