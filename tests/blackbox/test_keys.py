"""A round played from the keyboard alone, through the real window: not one
mouse event, only `xdotool key` and `xdotool type`. The focus ring is found
on screen by its yellow, and Tab moves it until it stands on the place
wanted. The game's files (saved every 2 s by the quick-saves build) and
screenshots show what each key did. A second case types a video's text on
the on-screen keyboard with the arrows and Enter."""
import contextlib
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import PANE, PROGRAM, deadline, play, run_tests, stats, until  # noqa: E402

QUICK_SAVES = os.path.join(os.path.dirname(PROGRAM), "quibbet-clicker-quick-saves") if PROGRAM else None

BEAR = (200, 450)
CHANNEL_ICON = (550, 150)
BOOSTER_ICON = (720, 150)
MARKET_ICON = (900, 150)
GEAR = (1162, 562)
BACK_ARROW = (425, 40)
CREATE = (1130, 42)
POOPSI = (640, 150)
TEXT_FIELD = (640, 312)
POST = (480, 372)
PER_CLICK = (575, 320)
POOPSI_NAME = (500, 80 + 85 + 13)
POOPSI_TRADE = (645, 80 + 85 + 42)
MOTION_SWITCH = (828, 320)
NEXT_PAGE = (600, 540)
# The on-screen keyboard's red edge, at its bottom right corner: clear of the
# ring on its first key, where the focus stands as it opens (that ring reaches
# over the top left corner).
KEYBOARD_CORNER = (1023, 562)
FIRST_KEY = (561, 357)
COUNT_AREA = (0, 0, 240, 38)  # the count of quibbets: x, y, width, height  # "1", where the focus stands once the keyboard has opened
FORM_RED = (200, 6, 16)
# Its grid, as the player sees it; the last row is Caps, Space, Backspace, Done.
KEY_ROWS = ["1234567890", "qwertyuiop", "asdfghjkl'", "zxcvbnm,.?", "!-:;()&#@\""]

# The ring's yellow (255, 214, 0) as the X server holds a pixel: blue, green, red, pad.
RING = b"\x00\xd6\xff"
STEP_TIMEOUT = 15  # one key's answer on a loaded machine


def shots_dir():
    """Where the screenshots go: QC_BB_SHOTS keeps them for a look, else a temporary folder."""
    kept = os.environ.get("QC_BB_SHOTS")
    if kept:
        os.makedirs(kept, exist_ok=True)
        return kept, False
    return tempfile.mkdtemp(prefix="qc-bb-keys-"), True


@contextlib.contextmanager
def shot_on_failure(game, shots, name):
    """A failing case leaves a screenshot of what the game showed then."""
    try:
        yield
    except BaseException:
        with contextlib.suppress(Exception):
            game.screenshot(os.path.join(shots, f"{name}_failed.png"))
        raise


RING_SIDE = 8  # the least a side of the ring runs: a lone yellow pixel of a picture is no ring


def ring_once(game):
    """The focus ring's corners (x0, y0, x1, y1) on the window as read now, or None."""
    w, h = game.geometry()
    win = game.xvfb.x.create_resource_object("window", game.wid)
    raw = win.get_image(0, 0, w, h, 2, 0xFFFFFFFF).data  # ZPixmap, BGRX

    def yellow(x, y):
        i = (y * w + x) * 4
        return 0 <= x < w and 0 <= y < h and raw[i:i + 3] == RING

    at = raw.find(RING)
    while at >= 0:
        if at % 4 == 0:
            x0, y0 = (at // 4) % w, (at // 4) // w
            x1, y1 = x0, y0
            while yellow(x1 + 1, y0):
                x1 += 1
            while yellow(x0, y1 + 1):
                y1 += 1
            # Its top left corner: the top side runs right and the left side down.
            if x1 - x0 >= RING_SIDE and y1 - y0 >= RING_SIDE and yellow(x1, y1):
                return (x0, y0, x1, y1)
        at = raw.find(RING, at + 1)
    return None


def ring(game):
    """The ring once two reads agree: a read may fall between the ring's
    old place put back and its new one drawn."""
    last = ring_once(game)
    for _ in range(50):
        now = ring_once(game)
        if now == last:
            return now
        last = now
    raise AssertionError("the ring never stood still")


def on(box, point):
    return box is not None and box[0] <= point[0] <= box[2] and box[1] <= point[1] <= box[3]


def press(game, key):
    """One key sent to the game window."""
    game.key(key, settle=0)


def moved(game, before, what):
    """The ring once it stands somewhere else than `before`."""
    return until(lambda: (r := ring(game)) != before and r, STEP_TIMEOUT, what)


def focus_to(game, point, what, tabs=60, left_pane=True):
    """Tab until the ring stands on the place at `point`. A Tab may reach the
    screen that was shown just before another one came (the round end after
    the last feeding), whose ring then goes: the next Tab brings it back.
    Where the `left_pane`'s count shows new frames, each ring is read from a
    frame drawn after its Tab: a frame between two (a button's ring growing
    from Buy to Sell) would put the Tabs one behind."""
    seen = ring(game)
    for _ in range(tabs):
        if on(seen, point):
            return seen
        press(game, "Tab")
        was = seen
        seen = until(lambda: (r := ring(game)) != was and (r or "gone"), STEP_TIMEOUT,
                     f"the ring moving on towards {what}")
        seen = None if seen == "gone" else seen
        if left_pane:
            fresh_frames(game, 1)
            seen = ring(game)
    raise AssertionError(f"{tabs} Tabs never brought the ring to {what}; it is at {seen}")


def act_on(game, point, what, stays=False, ring_follows=True, left_pane=True):
    """Enter on the place at `point`. Unless the place `stays`, it goes (an
    icon opens its app, a back arrow closes it) or moves, and so does the
    ring: that is waited for, so that no key is still on its way when the
    next Tab's ring is read. A new screen may show a frame or two before the
    ring takes its place there (where it `ring_follows`; after a back arrow
    it waits, unseen, for the next key), so the ring is read again only from
    frames drawn after that, known by the `left_pane`'s count."""
    before = focus_to(game, point, what)
    press(game, "Return")
    if stays:
        if left_pane:
            fresh_frames(game, 2)
        return
    until(lambda: (r := ring(game)) != before and (r or not ring_follows), STEP_TIMEOUT,
          f"{what} answering Enter")
    if left_pane:
        fresh_frames(game, 2)


def escape(game, what):
    """Escape from a screen where the ring stands on one of its places, which go with it."""
    before = ring(game)
    assert before, f"{what}: the ring is on screen"
    press(game, "Escape")
    until(lambda: ring(game) != before, STEP_TIMEOUT, f"{what} answering Escape")
    fresh_frames(game, 2)  # as after Enter in act_on


def saved(folder, rel, check, what):
    """The file's content once `check` holds for it (a quick save follows every change within 2 s)."""
    def look():
        try:
            content = folder.json(rel)
        except (OSError, ValueError):
            return None
        return content if check(content) else None
    return until(look, STEP_TIMEOUT, what)


def keyboard_shown(game):
    return game.pixel(*KEYBOARD_CORNER) == FORM_RED


def chart_ink(game, chart):
    """The blue pixels of the chart's line in its plot."""
    return sum(1 for row in game.pixels(100, 54, 670, 402, wid=chart) for (r, g, b) in row if b - r > 60)


def main_screen(game):
    return game.pixel(399, 5) == PANE


def fresh_frames(game, count):
    """Waits for `count` new frames of the main window, each known by the count
    of quibbets moving on (the game must earn something each pass)."""
    for i in range(count):
        was = game.pixels(*COUNT_AREA)
        until(lambda: game.pixels(*COUNT_AREA) != was, STEP_TIMEOUT, f"a new frame ({i + 1} of {count})")


def round_end_shown(game):
    return game.pixel(399, 5) == (0, 0, 0)


@deadline(200)
def test_a_round_from_the_keyboard_alone(xvfb):
    shots, temporary = shots_dir()
    files = {"data/users/user.json": stats(quibbets=100000, fed=108, level=10)}
    try:
        with play(xvfb, files, program=QUICK_SAVES) as (game, folder), shot_on_failure(game, shots, "round"):
            # The bear: the 109th feeding.
            act_on(game, BEAR, "the bear", stays=True)
            saved(folder, "data/users/user.json", lambda s: s[1] == 109, "the bear fed")

            # The channel: bought, and a video posted with its text typed.
            act_on(game, CHANNEL_ICON, "the channel's icon")
            saved(folder, "data/users/purchased_apps.json", lambda a: "DoZize" in a, "the channel bought")
            act_on(game, CREATE, "the post button")
            act_on(game, POOPSI, "Poopsi", stays=True)
            act_on(game, TEXT_FIELD, "the text field")
            until(lambda: keyboard_shown(game), STEP_TIMEOUT, "the on-screen keyboard, from the focus")
            # The keyboard may show a frame before the focus reaches its first
            # key: a ring read in between is not the one Escape will move.
            until(lambda: on(ring(game), FIRST_KEY), STEP_TIMEOUT, "the focus on the keyboard's first key")
            game.screenshot(os.path.join(shots, "keys_keyboard.png"))
            escape(game, "the on-screen keyboard")  # a player with a keyboard puts it away and types
            until(lambda: not keyboard_shown(game), STEP_TIMEOUT, "the on-screen keyboard put away")
            until(lambda: on(ring(game), TEXT_FIELD), STEP_TIMEOUT, "the focus back on the field")
            field = game.pixels(540, 300, 200, 25)
            game.type("Poop bear LOL")
            until(lambda: game.pixels(540, 300, 200, 25) != field, STEP_TIMEOUT, "the text in the field")
            act_on(game, POST, "the post button")
            videos = saved(folder, "data/videos.json", lambda v: len(v) == 1, "the video posted")
            (rec,) = videos.values()
            # "poop" and "bear" are today's keywords; level 10 adds 20.
            assert rec[3] == 22 and rec[5] == [0, 22, 22, 44] and rec[7] == "poopsi", rec
            act_on(game, BACK_ARROW, "the channel's back arrow", ring_follows=False)

            # The booster: bought, and a quibbet per click more.
            act_on(game, BOOSTER_ICON, "the booster's icon")
            saved(folder, "data/users/purchased_apps.json", lambda a: "Sub and Like Hack" in a, "the booster bought")
            act_on(game, PER_CLICK, "the per-click button", stays=True)
            saved(folder, "data/users/user.json", lambda s: s[6] == 2, "a quibbet per click more")
            escape(game, "the booster")

            # The market: bought; Poopsi bought and sold; its chart opened and closed.
            act_on(game, MARKET_ICON, "the market's icon")
            saved(folder, "data/users/purchased_apps.json", lambda a: "Stock Market" in a, "the market bought")
            act_on(game, POOPSI_TRADE, "Poopsi's Buy", stays=True)
            saved(folder, "data/users/user.json", lambda s: s[11] == "poopsi", "Poopsi held")
            press(game, "Return")  # the same place, now its Sell
            saved(folder, "data/users/user.json", lambda s: s[11] == "", "Poopsi sold")
            act_on(game, POOPSI_NAME, "Poopsi's name", stays=True, left_pane=False)  # the chart stops the count
            chart = game.find_window("poopsi")
            until(lambda: chart_ink(game, chart) > 100, STEP_TIMEOUT, "the chart's line")
            game.screenshot(os.path.join(shots, "keys_chart.png"), wid=chart)
            game.press("Escape")  # a real key: the chart has the X input focus
            until(lambda: not game.window_shown("poopsi"), STEP_TIMEOUT, "the chart closed by Escape")
            # The main window still shows its frame from before the chart, and
            # the pointer's entering it may hide the ring in the next one: a ring
            # read from the old frame put the Tabs one behind (Enter then took
            # the Reset). The count, frozen while the chart was open, moves on
            # in the frames drawn since.
            fresh_frames(game, 2)
            act_on(game, BACK_ARROW, "the market's back arrow", ring_follows=False)

            # A setting: reduced motion, written the moment it changes.
            act_on(game, GEAR, "the gear")
            act_on(game, MOTION_SWITCH, "the reduced motion switch", stays=True)
            saved(folder, "data/preferences.json", lambda p: p["reduced_motion"] is True, "reduced motion on")
            escape(game, "the settings")

            # The 110th feeding ends the round; its pages go by with Enter.
            act_on(game, BEAR, "the bear", ring_follows=False, left_pane=False)
            until(lambda: round_end_shown(game), STEP_TIMEOUT, "the round end")
            focus_to(game, NEXT_PAGE, "the next page's arrow", left_pane=False)
            game.screenshot(os.path.join(shots, "keys_round_end.png"))
            for _ in range(40):
                if main_screen(game):
                    break
                game.key("Return", settle=0.3)
            until(lambda: main_screen(game), STEP_TIMEOUT, "play again after the round end's pages")
            game.close_window()
            assert game.wait_exit() == 0, game.stderr
            stats_saved = folder.json("data/users/user.json")
            assert stats_saved[15] == 1 and stats_saved[1] == 0, stats_saved  # a golden quibbet, a new round
            assert folder.json("data/preferences.json")["reduced_motion"] is True
    finally:
        if temporary:
            shutil.rmtree(shots, ignore_errors=True)


def key_at(char):
    """The row and column of a character's key on the on-screen keyboard."""
    for row, keys in enumerate(KEY_ROWS):
        if char in keys:
            return row, keys.index(char)
    raise ValueError(char)


# The last row's wide keys by the columns they stand over, and the column
# Up leads to from each (the nearest key straight above).
BOTTOM = {"caps": (0, 1, 0), "space": (2, 5, 3), "backspace": (6, 7, 6), "done": (8, 9, 8)}


def walk(game, position, target):
    """Arrow presses from `position` (row, column, or a last-row key's name)
    to `target`, each waited for; returns the new position."""
    ring_now = ring(game)

    def go(key):
        nonlocal ring_now
        press(game, key)
        ring_now = moved(game, ring_now, f"the ring after {key}")

    if isinstance(position, str):
        go("Up")
        position = (len(KEY_ROWS) - 1, BOTTOM[position][2])
    row, column = position
    if isinstance(target, str):
        low, high, _ = BOTTOM[target]
        while row < len(KEY_ROWS) - 1:
            go("Down")
            row += 1
        while column < low:
            go("Right")
            column += 1
        while column > high:
            go("Left")
            column -= 1
        go("Down")
        return target
    to_row, to_column = target
    while row != to_row:
        go("Down" if to_row > row else "Up")
        row += 1 if to_row > row else -1
    while column != to_column:
        go("Right" if to_column > column else "Left")
        column += 1 if to_column > column else -1
    return target


@deadline(120)
def test_a_video_typed_on_the_onscreen_keyboard(xvfb):
    shots, temporary = shots_dir()
    files = {"data/users/user.json": stats(quibbets=50, level=3),
             "data/users/purchased_apps.json": '["DoZize"]'}
    try:
        with play(xvfb, files, program=QUICK_SAVES) as (game, folder), shot_on_failure(game, shots, "typed"):
            act_on(game, CHANNEL_ICON, "the channel's icon")
            act_on(game, CREATE, "the post button")
            act_on(game, TEXT_FIELD, "the text field")
            until(lambda: keyboard_shown(game), STEP_TIMEOUT, "the on-screen keyboard")
            until(lambda: on(ring(game), FIRST_KEY), STEP_TIMEOUT, "the focus on the keyboard's first key")
            field_before = game.pixels(540, 300, 200, 25)
            position = (0, 0)  # it opens with the focus on its first key
            for char in "poop bear":
                position = walk(game, position, "space" if char == " " else key_at(char))
                press(game, "Return")
            until(lambda: game.pixels(540, 300, 200, 25) != field_before, STEP_TIMEOUT, "the text in the field")
            game.screenshot(os.path.join(shots, "keys_typed.png"))
            walk(game, position, "done")
            press(game, "Return")
            until(lambda: not keyboard_shown(game), STEP_TIMEOUT, "the keyboard put away by Done")
            until(lambda: on(ring(game), TEXT_FIELD), STEP_TIMEOUT, "the focus back on the field")
            press(game, "Down")
            until(lambda: on(ring(game), POST), STEP_TIMEOUT, "the ring on the post button")
            press(game, "Return")
            videos = saved(folder, "data/videos.json", lambda v: len(v) == 1, "the video posted")
            (rec,) = videos.values()
            # Both words are today's keywords ("poop", "bear"): typed right, they score 2, and level 3 adds 6.
            assert rec[3] == 8 and rec[5] == [0, 8, 8, 16] and rec[7] == "pingles", rec
            game.close_window()
            assert game.wait_exit() == 0, game.stderr
    finally:
        if temporary:
            shutil.rmtree(shots, ignore_errors=True)


if __name__ == "__main__":
    run_tests(globals())
