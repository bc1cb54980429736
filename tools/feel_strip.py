#!/usr/bin/python3
"""Frames of a click on the quibbet and of a level-up in the real game under
Xvfb, joined into strips for the README.
usage: feel_strip.py PROGRAM STAGED_ASSETS OUT_DIR"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb, stats  # noqa: E402

out = os.path.abspath(sys.argv[3])
xvfb = Xvfb()


def strip(name, files, x, y, count=5, gap=0.09):
    folder = GameFolder(files)
    game = Game(xvfb, folder)
    try:
        shots = []
        game.click(x, y, settle=0.0)
        for k in range(count):
            path = os.path.join(out, f"{name}-{k}.png")
            game.screenshot(path)
            shots.append(path)
            time.sleep(gap)
        # The left pane of each frame, side by side.
        crops = []
        for p in shots:
            subprocess.run(["convert", p, "-crop", "400x600+0+0", "+repage", p], check=True)
            crops.append(p)
        subprocess.run(["convert", *crops, "+append", "-resize", "50%", os.path.join(out, f"{name}_strip.png")],
                       check=True)
        subprocess.run(["convert", "-delay", "9", "-loop", "0", *crops, "-resize", "50%",
                        os.path.join(out, f"{name}.gif")], check=True)
        for p in crops:
            os.remove(p)
    finally:
        game.kill()
        folder.remove()


strip("feel_click", {"data/users/user.json": stats(quibbets=4419, fed=20, level=2, quibbets_per_click=16,
                                                   bear_feed_cost=60)}, 200, 160)
strip("feel_level_up", {"data/users/user.json": stats(quibbets=4419, fed=29, level=2, quibbets_per_click=16,
                                                      bear_feed_cost=60)}, 200, 450)
xvfb.close()
