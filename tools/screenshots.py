#!/usr/bin/python3
"""Screenshots of the real game under Xvfb for the README.
usage: screenshots.py PROGRAM STAGED_ASSETS OUT_DIR"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb, stats  # noqa: E402

out = os.path.abspath(sys.argv[3])
xvfb = Xvfb()


def shot(name, files, actions=()):
    folder = GameFolder(files)
    game = Game(xvfb, folder)
    try:
        for act in actions:
            act(game)
        time.sleep(0.4)
        game.screenshot(os.path.join(out, name))
    finally:
        game.kill()
        folder.remove()


shot("menu.png", {})
shot("level5.png", {"data/users/user.json": stats(quibbets=48250, fed=57, level=5, quibbets_per_click=16,
                                                  bear_feed_cost=212, subscribers=12),
                    "data/users/purchased_apps.json": '["DoZize"]'})
last_round = {"data/users/user.json": stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992,
                                            golden_quibbets=1)}
shot("round_end.png", last_round, [lambda g: g.click(200, 450), lambda g: g.click(600, 540),
                                   lambda g: g.click(600, 540), lambda g: g.click(600, 540)])
shot("round_end_award.png", last_round, [lambda g: g.click(200, 450)] +
     [lambda g: g.click(600, 540, settle=0.1)] * 8)
victory = {"data/users/user.json": stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992, golden_quibbets=4)}
shot("victory.png", victory, [lambda g: g.click(200, 450)])
xvfb.close()
