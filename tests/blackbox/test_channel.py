"""The video channel through the real window: a video posted by clicking and
typing, and video maps that try to reach files outside the game's folder."""
import json
import os
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import Game, GameFolder, play, png_rgba, run_tests, stats, until  # noqa: E402

CHANNEL_ICON = (550, 150)
CREATE = (1130, 42)
POOPSI = (640, 150)
TEXT_FIELD = (640, 312)
POST = (480, 372)
VIDEO_AT = (462, 90)
LONG_AGO = 1_000_000_000.0  # 2001: expired at the first frame of the channel


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def record(post_id, posted=LONG_AGO, path=None):
    return [path or f"images/posts/{post_id}.png", 0, 0, 6, 3, [0, 6, 6, 12], posted, "poopsi"]


def listing(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


def test_post_a_video_by_clicking_and_typing(xvfb):
    files = {"data/users/user.json": stats(quibbets=50, level=3),
             "data/users/purchased_apps.json": '["DoZize"]'}
    with play(xvfb, files) as (game, folder):
        game.click(*CHANNEL_ICON)
        game.click(*CREATE)
        game.click(*POOPSI)
        game.click(*TEXT_FIELD)
        game.type("Poop bear LOL")
        started = time.time()
        game.click(*POST, settle=0.6)

        videos = folder.json("data/videos.json")  # saved with the post, before any exit
        assert len(videos) == 1, videos
        post_id, rec = next(iter(videos.items()))
        assert len(post_id) == 6 and post_id.isdigit(), post_id
        # "poop" and "bear" are today's keywords; level 3 adds 6.
        assert rec[0] == f"images/posts/{post_id}.png", rec
        assert rec[3] == 8 and rec[5] == [0, 8, 8, 16] and rec[7] == "poopsi", rec
        assert isinstance(rec[6], float) and abs(rec[6] - started) < 5, rec
        picture = os.path.join(folder.path, rec[0])
        assert png_size(picture) == (500, 500)

        # The list shows the new video: the window holds the picture's pixels.
        want = png_rgba(picture, 500, 500)
        shot = game.pixels(*VIDEO_AT, 500, 440)
        checked = 0
        for y in range(0, 440, 11):
            for x in range(0, 500, 13):
                i = (y * 500 + x) * 4
                assert shot[y][x] == tuple(want[i:i + 3]), (x, y, shot[y][x], tuple(want[i:i + 3]))
                checked += 1
        assert checked > 1000

        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        assert post_id in folder.json("data/videos.json")


def test_post_id_climbing_out_is_refused_untouched(xvfb):
    content = json.dumps({"../../../victim": record("123456")})
    files = {"data/videos.json": content, "data/users/purchased_apps.json": '["DoZize"]'}
    with play(xvfb, files, wait_window=False) as (game, folder):
        victim = os.path.join(folder.base, "victim.png")
        with open(victim, "w") as f:
            f.write("not the game's")
        before = listing(folder.base)
        game.dismiss_error_box()
        assert game.wait_exit() == 1
        assert "data/videos.json" in game.stderr and "six decimal digits" in game.stderr, game.stderr
        assert folder.read("data/videos.json") == content
        assert listing(folder.base) == before


def test_expiry_never_follows_a_stored_path(xvfb):
    # The map must point outside this very folder, so it is written before the start.
    folder = GameFolder({"data/users/purchased_apps.json": '["DoZize"]'})
    game = None
    try:
        outside = [os.path.join(folder.base, "victim1.png"), os.path.join(folder.base, "victim2.png")]
        for path in outside:
            with open(path, "w") as f:
                f.write("not the game's")
        videos = {
            "123456": record("123456", path=outside[0]),            # absolute, outside
            "234567": record("234567", path="../victim2.png"),      # relative, outside
            "345678": record("345678", path="data/keywords.json"),  # inside, not a picture
        }
        folder.write("data/videos.json", json.dumps(videos))
        for post_id in videos:
            shutil.copy(os.path.join(folder.path, "images/poopsi.png"),
                        os.path.join(folder.path, f"images/posts/{post_id}.png"))
        before = {p: open(p).read() for p in outside}
        keywords = folder.read("data/keywords.json")

        game = Game(xvfb, folder)
        game.click(*CHANNEL_ICON, settle=0.8)  # one expiry a frame: three frames are enough
        game.close_window()
        assert game.wait_exit() == 0, game.stderr

        assert os.listdir(os.path.join(folder.path, "images/posts")) == []
        assert folder.json("data/videos.json") == {}
        assert {p: open(p).read() for p in outside} == before
        assert folder.read("data/keywords.json") == keywords
    finally:
        if game:
            game.kill()
        folder.remove()


def test_a_held_escape_closes_the_channel_once(xvfb):
    # A held key repeats; the repeats are no input: the right pane keeps the
    # channel's last picture until the key is released, then shows the menu.
    files = {"data/users/user.json": stats(quibbets=50, level=3),
             "data/users/purchased_apps.json": '["DoZize"]'}
    icon = (490, 90, 120, 120)
    with play(xvfb, files) as (game, folder):
        menu = game.pixels(*icon)
        game.click(*CHANNEL_ICON)
        channel = until(lambda: (p := game.pixels(*icon)) != menu and p, 10, "the channel's screen")
        game.xdotool("keydown", "Escape")  # a real key: it goes to the focused game window
        try:
            time.sleep(1.5)  # well past the X server's autorepeat delay
            assert game.pixels(*icon) == channel, "the menu came back while Escape was held"
        finally:
            game.xdotool("keyup", "Escape")
        until(lambda: game.pixels(*icon) == menu, 10, "the menu after the release")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


if __name__ == "__main__":
    run_tests(globals())
