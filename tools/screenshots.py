#!/usr/bin/python3
"""Screenshots of the real game under Xvfb for the README.
usage: screenshots.py PROGRAM STAGED_ASSETS OUT_DIR"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb, stats  # noqa: E402
from test_keys import focus_to  # noqa: E402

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
shot("settings.png", {"data/preferences.json": '{"sound": true, "volume": 60, "reduced_motion": true}'},
     [lambda g: g.click(1162, 562)])
# Their second page: the game's export and import.
shot("settings_game.png", {}, [lambda g: g.click(1162, 562), lambda g: g.click(1138, 40)])
# The Controls view, from the settings' "Controls" button.
shot("controls.png", {}, [lambda g: g.click(1162, 562), lambda g: g.click(1075, 496)])
# The statistics, from the settings' "Statistics" button, for a long game with its numbers grouped.
RECORDS = ('{"first_game": "2026-11-02", "this_round": {"earned_by_clicks": 51234, "earned_by_income": 912345.5, '
           '"clicks": 25617, "feedings": 57, "highest_level": 5, "seconds_played": 5025}, "all_time": '
           '{"earned_by_clicks": 8123456, "earned_by_income": 1234567890.5, "earned_by_videos": 45678901, '
           '"earned_by_stocks": -12345, "earned_by_awards": 15000, "clicks": 4061728, "feedings": 387, '
           '"highest_level": 10, "rounds_finished": 3, "golden_quibbets_won": 3, "videos_posted": 41, '
           '"views": 9876543, "likes": 123456, "subscribers": 1234, "booster_purchases": 77, "trades": 12, '
           '"trade_profit": -12345, "best_trade": 4200, "seconds_played": 181234}}')
shot("statistics.png", {"data/records.json": RECORDS,
                        "data/preferences.json": '{"sound": true, "volume": 70, "reduced_motion": false, '
                                                 '"numbers": "grouped"}',
                        "data/users/user.json": stats(quibbets=123456789, fed=57, level=5, quibbets_per_click=16,
                                                      bear_feed_cost=212, subscribers=1234)},
     [lambda g: g.click(1162, 562), lambda g: g.click(905, 496)])
shot("menu_muted.png", {"data/preferences.json": '{"sound": false, "volume": 60, "reduced_motion": false}'})
shot("level5.png", {"data/users/user.json": stats(quibbets=48250, fed=57, level=5, quibbets_per_click=16,
                                                  bear_feed_cost=212, subscribers=12),
                    "data/users/purchased_apps.json": '["DoZize"]'})
# Played from the keyboard: the ring on the booster's icon, four Tabs in.
shot("focus.png", {"data/users/user.json": stats(quibbets=48250, fed=57, level=5, quibbets_per_click=16,
                                                  bear_feed_cost=212, subscribers=12),
                   "data/users/purchased_apps.json": '["DoZize"]'}, [lambda g: g.key("Tab")] * 4)
last_round = {"data/users/user.json": stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992,
                                            golden_quibbets=1)}
shot("round_end.png", last_round, [lambda g: g.click(200, 450), lambda g: g.click(600, 540),
                                   lambda g: g.click(600, 540), lambda g: g.click(600, 540)])
shot("round_end_award.png", last_round, [lambda g: g.click(200, 450)] +
     [lambda g: g.click(600, 540, settle=0.1)] * 8)
shot("round_end_golden.png", last_round, [lambda g: g.click(200, 450)] +
     [lambda g: g.click(600, 540, settle=0.1)] * 5)
victory = {"data/users/user.json": stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992, golden_quibbets=4)}
shot("victory.png", victory, [lambda g: g.click(200, 450, settle=2.0)])
# Mid-burst: the sparkles run from 1.0 s to 1.9 s after the screen opens.
shot("victory_sparkles.png", victory, [lambda g: g.click(200, 450, settle=1.0)])

rich = stats(quibbets=98710, fed=50, level=5, quibbets_per_click=16, bear_feed_cost=212, subscribers=6)
all_apps = '["DoZize", "Sub and Like Hack", "Stock Market"]'
shot("booster.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps},
     [lambda g: g.click(720, 150), lambda g: g.click(450 + 60, 390 + 10), lambda g: g.click(500, 120)])
shot("market.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps},
     [lambda g: g.click(900, 150, settle=3.0), lambda g: g.click(650, 205, settle=1.0)])


def chart(game):
    game.click(900, 150, settle=2.5)
    game.click(500, 175, settle=0.5)
    wid = game.find_window("poopsi")
    time.sleep(4.5)
    game.screenshot(os.path.join(out, "chart.png"), wid)


shot("chart_game.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps}, [chart])
os.remove(os.path.join(out, "chart_game.png"))
shot("posting.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps},
     [lambda g: g.click(550, 150), lambda g: g.click(1130, 42), lambda g: g.click(640, 150),
      lambda g: g.click(640, 312), lambda g: g.type("best poop bear quibbet ever")])


def onscreen_keyboard(game):
    """The form's text field acted on with the ring: the on-screen keyboard, with the ring two keys in."""
    game.click(550, 150)
    game.click(1130, 42)
    game.click(640, 150)
    focus_to(game, (640, 312), "the text field", left_pane=False)
    game.key("Return")
    game.type("poop")
    # From its first key down to Space, and up to "b": "poop b".
    for key in ["Down"] * 5 + ["Right", "Return", "Up", "Up", "Right", "Return"]:
        game.key(key, settle=0.2)


shot("keyboard.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps}, [onscreen_keyboard])
shot("video.png", {"data/users/user.json": rich, "data/users/purchased_apps.json": all_apps},
     [lambda g: g.click(550, 150), lambda g: g.click(1130, 42), lambda g: g.click(640, 150),
      lambda g: g.click(640, 312), lambda g: g.type("best poop bear quibbet ever"),
      lambda g: g.click(480, 372, settle=1.0)])
xvfb.close()
