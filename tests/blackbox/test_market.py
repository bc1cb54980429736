"""The stock market through the real window: prices move only while the market
is open; a name box opens a second window whose stock alone steps, about once
a second, drawn as a line; closing it (or the game window, or Escape) behaves."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import deadline, play, run_tests, stats, until  # noqa: E402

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


def settled_steps(folder, quiet=1.0, timeout=20):
    """The steps once they have stood still for `quiet` seconds (the market
    may take a frame or two to close on a loaded machine)."""
    def still():
        before = steps(folder)
        time.sleep(quiet)
        after = steps(folder)
        return after if after == before else None
    return until(still, timeout, "the stocks standing still")


def open_market(game, folder):
    game.click(*MARKET_ICON)
    until(lambda: all(n > 0 for n in steps(folder).values()), 20, "the market's first steps")


def open_chart(game, brand):
    game.click(*NAME_BOX[brand], settle=0.1)
    return game.find_window(brand)


def close_chart(game, chart, brand):
    game.close_window(chart)
    until(lambda: not game.window_shown(brand), 20, "the chart window going away")


def test_stocks_step_only_while_the_market_is_open(xvfb):
    with market_game(xvfb) as (game, folder):
        time.sleep(2.2)  # past the stocks' two-second start
        assert steps(folder) == {b: 0 for b in BRANDS}, "no step on the menu"
        game.click(*MARKET_ICON)
        # One step per stock and frame: a handful soon, however slow the machine.
        until(lambda: all(n >= 5 for n in steps(folder).values()), 20, "five steps of every stock")
        game.click(*BACK_ARROW)
        closed = settled_steps(folder)
        time.sleep(1.0)
        assert steps(folder) == closed, "prices stand still once the market is closed"
        history = folder.json("data/stocks/poopsi.json")
        assert history[1] == list(range(len(history[1]))) and len(history[0]) == len(history[1]), history
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


def blue_ink(game, wid):
    x, y, w, h = PLOT
    return sum(1 for row in game.pixels(x, y, w, h, wid=wid) for (r, g, b) in row if b - r > 60)


def test_chart_steps_its_stock_once_a_second_and_closes_back_to_the_market(xvfb):
    with market_game(xvfb) as (game, folder):
        time.sleep(2.2)
        open_market(game, folder)
        chart = open_chart(game, "poopsi")
        assert chart != game.wid
        # The chart keeps to a one-second grid: never faster, and on a loaded
        # machine still at least every other second.
        before, t0 = steps(folder), time.monotonic()
        time.sleep(4.0)
        after, t1 = steps(folder), time.monotonic()
        moved = after["poopsi"] - before["poopsi"]
        assert int((t1 - t0) / 2) <= moved <= int(t1 - t0) + 1, (moved, t1 - t0)
        for b in ("pingles", "abibos", "crapple"):
            assert after[b] == before[b], f"{b} moved while the chart was open"
        until(lambda: blue_ink(game, chart) > 100, 10, "the chart's line")

        close_chart(game, chart, "poopsi")
        assert game.proc.poll() is None, "closing the chart ended the game"
        reopened = steps(folder)
        until(lambda: all(n > reopened[b] for b, n in steps(folder).items()), 20,
              "every stock stepping again in the market")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


def test_closing_the_game_window_during_a_chart_saves_and_ends(xvfb):
    with market_game(xvfb) as (game, folder):
        game.click(*MARKET_ICON, settle=0.3)
        open_chart(game, "crapple")
        running = time.monotonic() - game.started  # the main loop's time, at 25 pps
        time.sleep(5.0)  # 125 more if the game ran on meanwhile
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json("data/users/user.json")
        assert saved[8] == 5 and 500 <= saved[0] < 500 + 25 * (running + 1), (saved, running)


@deadline(150)
def test_many_charts_then_quitting_ends_cleanly(xvfb):
    # A chart's window going away must leave nothing behind that breaks the
    # end of the program (it once ended in an X error, status 1).
    with market_game(xvfb) as (game, folder):
        open_market(game, folder)
        for k in range(24):
            brand = BRANDS[k % 4]
            close_chart(game, open_chart(game, brand), brand)
        game.click(*BACK_ARROW)
        game.key("F11")
        assert game.wait_exit() == 0, game.stderr
        assert "X Error" not in game.stderr, game.stderr
        assert folder.json("data/users/user.json")[8] == 5


def test_keyboard_works_after_a_chart_without_clicking_the_window(xvfb):
    # No window manager here: the chart took the X input focus, and the game
    # window must have it back once the chart is gone. A real key press (not
    # one sent to a window) goes where the focus is.
    with market_game(xvfb) as (game, folder):
        open_market(game, folder)
        close_chart(game, open_chart(game, "pingles"), "pingles")
        game.click(*BACK_ARROW)
        game.press("F11")
        assert game.wait_exit() == 0, game.stderr
        assert folder.json("data/users/user.json")[8] == 5


def test_escape_on_the_chart_closes_it_and_the_keys_go_on(xvfb):
    # Escape typed on the keyboard reaches the chart, which has the X input
    # focus; the game window then has it back.
    with market_game(xvfb) as (game, folder):
        open_market(game, folder)
        open_chart(game, "abibos")
        game.press("Escape")
        until(lambda: not game.window_shown("abibos"), 20, "Escape closing the chart")
        assert game.proc.poll() is None, "Escape on the chart ended the game"
        game.press("Escape")  # the market takes no Escape: still open, and the game on
        game.click(*BACK_ARROW)
        game.press("F11")
        assert game.wait_exit() == 0, game.stderr


if __name__ == "__main__":
    run_tests(globals())
