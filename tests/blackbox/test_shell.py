"""The real program: window, caption, close and save; a corrupt save refused untouched."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import play, run_tests, stats  # noqa: E402


def test_window_close_saves_and_ends(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=7)}) as (game, folder):
        assert game.caption() == "Quibbet Clicker", game.caption()
        assert game.geometry() == (1200, 600), game.geometry()
        # The left pane's colour is on screen: a frame was shown.
        assert game.pixel(399, 5) == (255, 248, 247), game.pixel(399, 5)
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json("data/users/user.json")
        assert len(saved) == 19 and saved[0] == 7.0, saved
        assert folder.read("data/users/user.json").startswith("[7.0, "), "passive income made it real"
        assert folder.read("data/videos.json") == "{}"


def test_f11_saves_and_ends(xvfb):
    with play(xvfb) as (game, folder):
        game.click(200, 150)
        game.key("F11")
        assert game.wait_exit() == 0, game.stderr
        assert folder.json("data/users/user.json")[0] == 1.0


def test_corrupt_save_is_refused_and_kept(xvfb):
    # (save file, a piece of the end of the message)
    cases = {
        "cut short": ('[0, 1, 2, "three"', "it is cut off at line 1, column 18"),
        # Far into a long line: what and where, in plain words.
        "a long bad string": ('[0, "' + "x" * 300 + '\x01"]',
                              "control character U+0001, which must be escaped at line 1, column 306"),
    }
    for what, (corrupt, tail) in cases.items():
        with play(xvfb, {"data/users/user.json": corrupt}, wait_window=False) as (game, folder):
            box = game.error_box()
            assert box, f"{what}: no error box"
            width, height = game.geometry(box)
            assert width <= 1024 and height <= 768, f"{what}: a {width} x {height} box does not fit a small screen"
            game.close_window(box)
            status = game.wait_exit()
            assert status == 1, (what, status)
            whole = [line for line in game.stderr.splitlines() if "data/users/user.json: is not valid JSON" in line]
            assert whole and tail in whole[0], f"{what}: the message is not whole on stderr: {game.stderr}"
            assert folder.read("data/users/user.json") == corrupt
            assert not any(n.startswith(".") for n in os.listdir(os.path.join(folder.path, "data/users")))


def test_window_comes_up(xvfb):
    # Only that the window and its first frame come up at all, within a bound
    # that a loaded machine meets (`play` waits for both); the start-up time
    # itself is measured by tools/measure-startup.py.
    with play(xvfb) as (game, _folder):
        assert game.window_shown("Quibbet Clicker")
        game.close_window()
        assert game.wait_exit() == 0


if __name__ == "__main__":
    run_tests(globals())
