"""The stock market through the real window: prices move only while the market
is open; a name box opens a second window whose stock alone steps, about once
a second, drawn as a line; closing it (or the game window) behaves."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import play, run_tests, stats  # noqa: E402

BRANDS = ["pingles", "poopsi", "abibos", "crapple"]
MARKET_ICON = (900, 150)
BACK_ARROW = (425, 40)
NAME_BOX = {b: (500, 80 + 85 * k + 13) for k, b in enumerate(BRANDS)}
PLOT = (100, 54, 670, 402)  # the chart's plot area: x, y, w, h


def market_game(xvfb):
    files = {"data/users/user.json": stats(quibbets=500, level=5),
             "data/users/purchased_apps.json": '["Stock Market"]'}
    return play(xvfb, files)


def steps(folder):
    """The last step number of every stock's history file."""
    return {b: folder.json(f"data/stocks/{b}.json")[1][-1] for b in BRANDS}


def test_stocks_step_only_while_the_market_is_open(xvfb):
    with market_game(xvfb) as (game, folder):
        time.sleep(2.2)  # past the stocks' two-second start
        assert steps(folder) == {b: 0 for b in BRANDS}, "no step on the menu"
        game.click(*MARKET_ICON, settle=1.0)
        moved = steps(folder)
        assert all(n >= 5 for n in moved.values()), moved  # about ten a second
        game.click(*BACK_ARROW, settle=0.3)
        closed = steps(folder)
        time.sleep(0.8)
        assert steps(folder) == closed, "prices stand still once the market is closed"
        history = folder.json("data/stocks/poopsi.json")
        assert history[1] == list(range(len(history[1]))) and len(history[0]) == len(history[1]), history
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


def visible(game, caption):
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(game.proc.pid),
                        "--name", caption], env=game.xvfb.env, capture_output=True, text=True)
    return r.stdout.split()


def blue_ink(game, wid):
    x, y, w, h = PLOT
    return sum(1 for row in game.pixels(x, y, w, h, wid=wid) for (r, g, b) in row if b - r > 60)


def test_chart_steps_its_stock_once_a_second_and_closes_back_to_the_market(xvfb):
    with market_game(xvfb) as (game, folder):
        time.sleep(2.2)
        game.click(*MARKET_ICON, settle=0.5)
        game.click(*NAME_BOX["poopsi"], settle=0.1)
        chart = game.find_window("^poopsi$")
        assert chart != game.wid
        time.sleep(0.3)
        before = steps(folder)
        time.sleep(3.0)
        after = steps(folder)
        assert 2 <= after["poopsi"] - before["poopsi"] <= 4, (before, after)
        for b in ("pingles", "abibos", "crapple"):
            assert after[b] == before[b], f"{b} moved while the chart was open"
        assert blue_ink(game, chart) > 100, "no line on the chart"

        game.close_window(chart)
        time.sleep(0.5)
        assert game.proc.poll() is None, "closing the chart ended the game"
        assert not visible(game, "^poopsi$"), "the chart window is still there"
        reopened = steps(folder)
        time.sleep(0.5)
        again = steps(folder)
        assert all(again[b] > reopened[b] for b in BRANDS), (reopened, again)
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


def test_closing_the_game_window_during_a_chart_saves_and_ends(xvfb):
    with market_game(xvfb) as (game, folder):
        game.click(*MARKET_ICON, settle=0.3)
        game.click(*NAME_BOX["crapple"], settle=0.1)
        game.find_window("^crapple$")
        time.sleep(2.5)  # 25 pps would bring 62.5 more if the game ran on meanwhile
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json("data/users/user.json")
        assert saved[8] == 5 and 500 <= saved[0] < 550, saved


if __name__ == "__main__":
    run_tests(globals())
