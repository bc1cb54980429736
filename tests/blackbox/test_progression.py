"""The core loop played through the real window: click, feed, level up, buy,
help page, and a round end through "Skip"."""
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import play, png_rgba, run_tests, stats, until  # noqa: E402

PANE = (255, 248, 247)


def composite(rgba, i, bg=PANE):
    r, g, b, a = rgba[i * 4:i * 4 + 4]
    return tuple((c * a + p * (255 - a)) // 255 for c, p in zip((r, g, b), bg))


def test_click_feed_and_level_up(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=100, fed=9)}) as (game, folder):
        for _ in range(3):
            game.click(200, 150, settle=0.15)
        levelled = time.monotonic()
        game.click(200, 450)  # the tenth feeding: level 1
        time.sleep(0.3)
        # The bear on screen is the level-1 picture: compare where the two pictures differ.
        bear0 = png_rgba(os.path.join(folder.path, "images/bear0.png"), 400, 300)
        bear1 = png_rgba(os.path.join(folder.path, "images/bear1.png"), 400, 300)
        shot = game.pixels(0, 300, 400, 300)
        checked = 0
        for y in range(60, 260, 7):
            for x in range(40, 360, 7):
                i = y * 400 + x
                want, other = composite(bear1, i), composite(bear0, i)
                if sum(abs(a - b) for a, b in zip(want, other)) > 90:
                    got = shot[y][x]
                    assert sum(abs(a - b) for a, b in zip(got, want)) < 30, (x, y, got, want)
                    checked += 1
        assert checked > 50, checked
        game.close_window()
        assert game.wait_exit() == 0
        level_1_seconds = time.monotonic() - levelled
        saved = folder.json("data/users/user.json")
        assert saved[1] == 10 and saved[8] == 1 and saved[6] == 2, saved
        # 3 clicks, one feeding of 25, then 5 pps from level 1 on: at most the
        # income of the time the bear has been at level 1, however slow the machine.
        assert 78 <= saved[0] <= 78 + 5 * level_1_seconds, (saved, level_1_seconds)


def test_buy_the_channel(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=100)}) as (game, folder):
        game.click(550, 150)
        game.close_window()
        assert game.wait_exit() == 0
        assert folder.json("data/users/purchased_apps.json") == ["DoZize"]
        assert folder.json("data/users/user.json")[0] == 80


def test_help_reaches_the_browser_as_one_argument(xvfb):
    parent = tempfile.mkdtemp(prefix="qc-bb-help-")
    record = os.path.join(parent, "opened.txt")
    bindir = os.path.join(parent, "bin")
    os.makedirs(bindir)
    with open(os.path.join(bindir, "xdg-open"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$#" "$@" > "{record}"\n')
    os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
    fake_browser = {"PATH": bindir + ":" + os.environ["PATH"]}
    with play(xvfb, extra_env=fake_browser, parent=parent, name="a b'c $(touch x)") as (game, folder):
        game.click(1090, 35)
        for _ in range(50):
            if os.path.exists(record) and open(record).read().count("\n") >= 2:
                break
            time.sleep(0.1)
        lines = open(record).read().splitlines()
        assert lines[0] == "1", lines
        assert lines[1] == ("file://" + folder.path.replace(" ", "%20").replace("'", "%27").replace("$", "%24")
                            .replace("(", "%28").replace(")", "%29") + "/images/help.html"), lines
        for where in (folder.path, parent, os.getcwd()):
            assert not os.path.exists(os.path.join(where, "x")), "a shell ran the folder name"
        game.close_window()
        assert game.wait_exit() == 0


def red_note_columns(game):
    """The columns of the menu's red note (209, 32, 19) in the band at its foot.
    The thin font's strokes blend into the paper, so a pixel near that red
    counts; the gear's orange (green well above blue) does not."""
    win = game.xvfb.x.create_resource_object("window", game.wid)
    raw = win.get_image(400, 520, 800, 60, 2, 0xFFFFFFFF).data  # ZPixmap, BGRX

    def near_red(b, g, r):
        return abs(r - 209) <= 30 and g <= 80 and b <= 70 and abs(g - b) <= 25

    return sorted({400 + (i // 4) % 800 for i in range(0, len(raw), 4) if near_red(*raw[i:i + 3])})


WIDE_NOTE = 550  # pixels: wider than the first line alone (about 420), narrower than the path's (about 650)


def wide_note(columns):
    """`columns` when they span a note of the path's width, else None."""
    return columns if columns and columns[-1] - columns[0] > WIDE_NOTE else None


def test_help_without_a_browser_says_where_the_page_is(xvfb):
    complaint = "".join(f"echo 'xdg-open: no browser, attempt {k}' >&2\n" for k in range(17))
    cases = {"no opener on PATH": None, "an opener that finds no browser": complaint + "exit 3\n"}
    for what, opener in cases.items():
        parent = tempfile.mkdtemp(prefix="qc-bb-help-")
        bindir = os.path.join(parent, "bin")
        os.makedirs(bindir)
        if opener:
            with open(os.path.join(bindir, "xdg-open"), "w") as f:
                f.write("#!/bin/sh\n" + opener)
            os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
        # The game itself needs nothing from PATH.
        with play(xvfb, extra_env={"PATH": bindir}, parent=parent) as (game, folder):
            game.click(1090, 35, settle=0)
            # On the paper at the foot of the menu, where red can be read, within the pane.
            # Both lines: the path's is the wider. Their width is what counts: how
            # many columns hold the note's red depends on the letters of the
            # folder's random name.
            columns = until(lambda: wide_note(red_note_columns(game)), 10, f"{what}: the red note")
            assert 400 < columns[0] and columns[-1] < 1199, (what, columns[0], columns[-1])
            game.close_window()
            assert game.wait_exit() == 0, game.stderr
            page = os.path.join(os.path.realpath(folder.path), "images", "help.html")
            assert f"Cannot open a web browser: the help page is {page}" in game.stderr, game.stderr
            assert "attempt" not in game.stderr, f"{what}: the opener's complaints reached the terminal"
        shutil.rmtree(parent, ignore_errors=True)


def test_round_end_through_skip(xvfb):
    last_feeding = stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992, golden_quibbets=0)
    with play(xvfb, {"data/users/user.json": last_feeding}) as (game, folder):
        game.click(200, 450, settle=0.5)
        # The sequence shows its first text in white on black.
        assert game.pixel(5, 5) == (0, 0, 0)
        game.click(1125, 505)  # "Skip"
        time.sleep(0.3)
        day = json.loads(folder.read("data/users/user.json"))[14]
        assert folder.read("data/users/user.json") == \
            '[5000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, "", 0, false, %d, 1, 1, 5, 10]' % day
        assert game.pixel(399, 5) == PANE, "play resumed"
        game.close_window()
        assert game.wait_exit() == 0


if __name__ == "__main__":
    run_tests(globals())
