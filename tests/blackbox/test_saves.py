"""Saves under kills and refusals, through the real program: a kill during the
round end keeps the award, a kill after an expiry leaves a folder the next
start takes, a kill during play keeps what the last save between exits wrote,
a save refused during play keeps a sign on the screen, and a save refused on
exit is told in a message box."""
import contextlib
import json
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import PROGRAM, Game, GameFolder, play, run_tests, stats, until  # noqa: E402

LAST_FEEDING = dict(quibbets=20000, fed=109, level=10, bear_feed_cost=18992)

# The same program built to save every 2 s of play instead of every minute (a
# build for the tests, beside the game, never installed): a kill between saves
# is tested in seconds.
QUICK_SAVES = os.path.join(os.path.dirname(PROGRAM), "quibbet-clicker-quick-saves") if PROGRAM else None
SIGN = (209, 32, 19)  # the sign of failing saves, at the bottom right above the settings gear


def kill(game):
    """SIGKILL, as a power cut or a crash would end it: no save, no clean-up."""
    os.killpg(game.proc.pid, signal.SIGKILL)
    game.proc.wait(timeout=10)


def folder_in_place_of(path):
    """A folder where a save file goes: its replace fails. A save that lands
    between the file's removal and the folder's making is removed again."""
    def swap():
        with contextlib.suppress(FileNotFoundError):
            os.remove(path)
        try:
            os.mkdir(path)
            return True
        except FileExistsError:
            return False
    until(swap, 10, "a folder in place of " + path)


def started_again(xvfb, folder):
    """The next start in the same folder: it must come up and close cleanly."""
    again = Game(xvfb, folder)
    try:
        again.close_window()
        assert again.wait_exit() == 0, again.stderr
    finally:
        again.kill()


def test_a_kill_during_the_round_end_keeps_the_award(xvfb):
    with play(xvfb, {"data/users/user.json": stats(golden_quibbets=1, **LAST_FEEDING)}) as (game, folder):
        game.click(200, 450, settle=0.5)
        assert game.pixel(5, 5) == (0, 0, 0), "the round-end sequence is showing"
        game.click(600, 540)  # one text on: the sequence is under way
        kill(game)
        saved = folder.json("data/users/user.json")
        assert saved[0] == 10000 and saved[15] == 2, saved
        started_again(xvfb, folder)
        assert folder.json("data/users/user.json")[15] == 2


def test_a_kill_after_an_expiry_leaves_a_folder_the_next_start_takes(xvfb):
    posted = time.time() - 700
    video = ["images/posts/000001.png", 0, 0, 1, 0, [0, 1, 1, 2], posted, "poopsi"]
    files = {"data/users/user.json": stats(quibbets=50, level=2),
             "data/users/purchased_apps.json": '["DoZize"]',
             "data/videos.json": json.dumps({"000001": video})}
    folder = GameFolder(files)
    try:
        shutil.copy(os.path.join(folder.path, "images/poopsi.png"), os.path.join(folder.path, "images/posts/000001.png"))
        game = Game(xvfb, folder)
        try:
            game.click(550, 150, settle=0.6)  # the channel: its first frame expires the video
            kill(game)
        finally:
            game.kill()
        assert "000001" in folder.json("data/videos.json"), "nothing was saved since the expiry"
        assert os.path.exists(os.path.join(folder.path, "images/posts/000001.png")), \
            "the saved map names a picture that is gone"
        started_again(xvfb, folder)
        # Whatever the map names is there; nothing is there that it does not name.
        named = {f"{pid}.png" for pid in folder.json("data/videos.json")}
        assert set(os.listdir(os.path.join(folder.path, "images/posts"))) == named, named
    finally:
        folder.remove()


def test_a_kill_during_play_keeps_what_the_last_save_between_exits_wrote(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=1000)}, program=QUICK_SAVES) as (game, folder):
        for _ in range(3):
            game.click(200, 450, settle=0.1)  # feedings for 25, 26 and 27 quibbets
        # No exit, no round end, no post: only the saves between exits write it.
        until(lambda: folder.json("data/users/user.json")[1] == 3, 30, "the three feedings saved during play")
        kill(game)
        started_again(xvfb, folder)  # its exit saves what it loaded
        saved = folder.json("data/users/user.json")
        assert saved[0] == 922 and saved[1] == 3, saved


def test_a_save_refused_during_play_keeps_a_sign_until_it_works_again(xvfb):
    with play(xvfb, program=QUICK_SAVES) as (game, folder):
        videos = os.path.join(folder.path, "data/videos.json")
        folder_in_place_of(videos)
        until(lambda: game.pixel(1190, 532) == SIGN, 30, "the sign of failing saves")
        os.rmdir(videos)
        until(lambda: game.pixel(1190, 532) != SIGN, 30, "the sign gone once the map is saved")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        assert "data/videos.json: " in game.stderr, game.stderr
        assert folder.json("data/videos.json") == {}


def test_a_save_refused_on_exit_is_told_in_a_message_box(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=5)}) as (game, folder):
        # A folder where the video map goes: its replace fails.
        os.remove(os.path.join(folder.path, "data/videos.json"))
        os.mkdir(os.path.join(folder.path, "data/videos.json"))
        game.close_window()
        box = game.error_box()
        assert box, "no message box: " + game.stderr
        game.close_window(box)
        assert game.wait_exit() == 1
        assert "data/videos.json" in game.stderr, game.stderr


if __name__ == "__main__":
    run_tests(globals())
