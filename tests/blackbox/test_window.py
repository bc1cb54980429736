"""The window at the sizes players' screens give it: the first window fits the
screen, clicks at the scaled points of the quibbet, the bear, an app icon and
the back arrow do what they do at 1x, a click on a bar does nothing, Alt+Enter
fills the screen and brings the old size back; with no window manager and
under a real one (openbox), which also resizes and maximises the window and
passes on a click that brings the game to the front; fullscreen from a
maximised window and back; a chart moved off the held game leaves no ghost;
every start opens the window exactly where the last one left it, and a
fullscreen start fills the screen with the whole frame, with a manager and
without."""
import contextlib
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import PANE, SEED, Game, GameFolder, Xvfb, deadline, run_tests, stats, stop_process, until  # noqa: E402

from Xlib import X, protocol  # noqa: E402

FRAME_W, FRAME_H = 1200, 600
QUIBBET = (200, 150)
BEAR = (200, 450)
CHANNEL_ICON = (550, 150)
BACK_ARROW = (425, 40)
PANE_PROBE = (395, 5)  # the left pane's colour in every frame (shown at every scale)


def fit(w, h):
    """Where the frame stands in a w x h window: as large as fits, its shape
    kept, centred (the game's own rule)."""
    if w * FRAME_H <= h * FRAME_W:
        fw, fh = w, max(1, (w * FRAME_H + FRAME_W // 2) // FRAME_W)
    else:
        fw, fh = max(1, (h * FRAME_W + FRAME_H // 2) // FRAME_H), h
    return (w - fw) // 2, (h - fh) // 2, fw, fh


def to_window(size, fx, fy):
    """The middle of the window pixels that show frame pixel (fx, fy)."""
    x0, y0, sw, sh = fit(*size)
    ax, bx = x0 - (-fx * sw // FRAME_W), x0 - (-(fx + 1) * sw // FRAME_W)
    ay, by = y0 - (-fy * sh // FRAME_H), y0 - (-(fy + 1) * sh // FRAME_H)
    return (ax + max(ax, bx - 1)) // 2, (ay + max(ay, by - 1)) // 2


def near(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def start(xvfb, folder):
    """The game, once its first frame is on screen at whatever size it opened."""
    game = Game(xvfb, folder, wait_window=False)
    game.wid = game.find_window("Quibbet Clicker")
    until(lambda: near(game.pixel(*to_window(game.geometry(), *PANE_PROBE)), PANE), 30, "the first frame")
    time.sleep(0.5)
    return game


def click_frame(game, point, settle=0.4):
    game.click(*to_window(game.geometry(), *point), settle=settle)


def resized(game, w, h):
    # Large windows are read from the X server only where they lie on the screen.
    game.xdotool("windowmove", str(game.wid), "0", "0")
    game.xdotool("windowsize", str(game.wid), str(w), str(h))
    until(lambda: game.geometry() == (w, h), 10, f"the window at {w}x{h}")
    time.sleep(0.5)  # a frame at the new size


def area(game, point, half=6):
    x, y = to_window(game.geometry(), *point)
    return game.pixels(x - half, y - half, 2 * half, 2 * half)


def count_shown(game):
    """The quibbets held, as the top left of the frame shows them."""
    x0, y0 = to_window(game.geometry(), 0, 0)
    x1, y1 = to_window(game.geometry(), 150, 35)
    return game.pixels(x0, y0, x1 - x0, y1 - y0)


def steady_count(game, quiet=0.3):
    """The count shown, once two readings `quiet` seconds apart agree; else None."""
    first = count_shown(game)
    time.sleep(quiet)
    return first if count_shown(game) == first else None


def toggle_fullscreen_and_back(game, screen):
    before = game.geometry()
    # Typed on the keyboard, with the pointer over the game, as a player would.
    game.xdotool("mousemove", "--window", str(game.wid), "20", "20")
    game.press("alt+Return", settle=0.5)
    until(lambda: game.geometry() == screen, 10, f"fullscreen at {screen}")
    # The picture fills the screen too: the pane where the frame's pane is.
    until(lambda: near(game.pixel(*to_window(screen, *PANE_PROBE)), PANE), 10, "a fullscreen frame")
    game.press("alt+Return", settle=0.5)
    until(lambda: game.geometry() == before, 10, f"the window back at {before}")
    until(lambda: near(game.pixel(*to_window(before, *PANE_PROBE)), PANE), 10, "a frame back at the window's size")


def play_at_scale(xvfb, screen, expected_first):
    files = {"data/users/user.json": stats(quibbets=100), "data/users/purchased_apps.json": '["DoZize"]'}
    folder = GameFolder(files)
    game = None
    try:
        game = start(xvfb, folder)
        size = game.geometry()
        assert size == expected_first, f"first window {size} on a {screen} screen"
        assert size[0] <= screen[0] and size[1] <= screen[1]
        click_frame(game, QUIBBET)
        click_frame(game, BEAR)
        menu = area(game, BACK_ARROW)
        click_frame(game, CHANNEL_ICON)
        until(lambda: area(game, BACK_ARROW) != menu, 10, "the channel opened")
        click_frame(game, BACK_ARROW)
        until(lambda: area(game, BACK_ARROW) == menu, 10, "the back arrow leading back to the menu")
        # Taller than the frame's shape: bars above and below, which take no click.
        tall = (min(screen[0], size[0]), min(screen[1], size[1] + 200))
        resized(game, *tall)
        x0, y0, _, _ = fit(*tall)
        assert y0 >= 50, tall
        bar_x = to_window(tall, *QUIBBET)[0]

        def even_bars():
            top, bottom = game.pixel(bar_x, y0 // 2), game.pixel(bar_x, tall[1] - 1 - y0 // 2)
            return not near(top, PANE, 2) and top == bottom

        # Also what shows that the game took the new size: only then do clicks map by it.
        until(even_bars, 15, "a frame at the new size, between even bars")
        game.click(bar_x, y0 // 2)  # right above the quibbet
        click_frame(game, QUIBBET)
        toggle_fullscreen_and_back(game, screen)
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json("data/users/user.json")
        # Two quibbet clicks, one feeding at 25: the click on the bar earned nothing.
        assert saved[0] == 100 + 2 - 25 and saved[1] == 1, saved[:2]
        window = folder.json("data/preferences.json")["window"]
        assert (window["width"], window["height"]) == tall and not window["fullscreen"], window
    finally:
        if game:
            game.kill()
        folder.remove()


@contextlib.contextmanager
def screen_of(size):
    xvfb = Xvfb(f"{size[0]}x{size[1]}")
    try:
        yield xvfb
    finally:
        xvfb.close()


@deadline(90)
def test_a_netbook_screen(xvfb):
    with screen_of((1024, 600)) as x:
        play_at_scale(x, (1024, 600), (960, 480))


@deadline(90)
def test_a_full_hd_screen(xvfb):
    with screen_of((1920, 1080)) as x:
        play_at_scale(x, (1920, 1080), (1200, 600))


@deadline(120)
def test_a_4k_screen(xvfb):
    with screen_of((3840, 2160)) as x:
        play_at_scale(x, (3840, 2160), (2400, 1200))


def focus_elsewhere(xvfb):
    """A window of another program, given the input focus."""
    d = xvfb.x
    other = d.screen().root.create_window(1300, 50, 300, 200, 0, d.screen().root_depth,
                                          background_pixel=d.screen().white_pixel,
                                          event_mask=X.ExposureMask)
    other.set_wm_name("another program")
    other.map()
    d.sync()
    until(lambda: other.get_attributes().map_state == X.IsViewable, 10, "the other window")
    time.sleep(0.3)
    other.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    return other


@deadline(120)
def test_under_a_window_manager(xvfb):
    screen = (1920, 1080)
    with screen_of(screen) as x:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
        folder = GameFolder({"data/users/user.json": stats(quibbets=10)})
        game = None
        try:
            net_check = x.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
            until(lambda: x.x.screen().root.get_full_property(net_check, X.AnyPropertyType), 20, "openbox")
            game = start(x, folder)
            assert game.geometry() == (1200, 600), game.geometry()
            # Resized through the manager (the request goes to it).
            game.xdotool("windowsize", str(game.wid), "1500", "900")
            until(lambda: game.geometry() == (1500, 900), 10, "the window at 1500x900")
            time.sleep(0.5)
            click_frame(game, QUIBBET)
            toggle_fullscreen_and_back(game, screen)
            # Another window has the focus; a real click on the game both
            # brings it to the front and counts.
            other = focus_elsewhere(x)
            focused = x.x.get_input_focus().focus
            assert getattr(focused, "id", focused) != game.wid, "the other window did not take the focus"
            wx, wy = to_window(game.geometry(), *QUIBBET)
            game.xdotool("mousemove", "--window", str(game.wid), str(wx), str(wy))
            time.sleep(0.1)
            # The manager passes the click on when it has raised the window: the count on
            # screen moves when the game has it, and only then is the window closed.
            # Taken from a picture that stands still: the frame after fullscreen may
            # still be on its way on a loaded machine, and its arrival is no click.
            count = until(lambda: steady_count(game), 15, "the count standing still")
            game.xdotool("click", "1")
            until(lambda: count_shown(game) != count, 15, "the click that brought the window forward counted")
            other.destroy()
            x.x.sync()
            game.close_window()
            assert game.wait_exit() == 0, game.stderr
            saved = folder.json("data/users/user.json")
            assert saved[0] == 12, f"{saved[0]}: the click that brought the window forward did not count"
        finally:
            if game:
                game.kill()
            folder.remove()
            stop_process(wm)


@contextlib.contextmanager
def under_openbox(screen, files):
    """A game on a screen of its own, under openbox."""
    with screen_of(screen) as x:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
        folder = GameFolder(files)
        game = None
        try:
            net_check = x.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
            until(lambda: x.x.screen().root.get_full_property(net_check, X.AnyPropertyType), 20, "openbox")
            game = start(x, folder)
            yield x, game, folder
        finally:
            if game:
                game.kill()
            folder.remove()
            stop_process(wm)


def wm_state(x, wid):
    d = x.x
    prop = d.create_resource_object("window", wid).get_full_property(d.intern_atom("_NET_WM_STATE"), X.AnyPropertyType)
    return {d.get_atom_name(a) for a in (prop.value if prop else [])}


def maximise(x, wid):
    """The title bar's maximise button, as the window manager hears it."""
    d = x.x
    ev = protocol.event.ClientMessage(
        window=d.create_resource_object("window", wid), client_type=d.intern_atom("_NET_WM_STATE"),
        data=(32, [1, d.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT"), d.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
    d.screen().root.send_event(ev, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()


@deadline(120)
def test_fullscreen_from_a_maximised_window_and_back(xvfb):
    screen = (1920, 1080)
    with under_openbox(screen, {"data/users/user.json": stats(quibbets=10)}) as (x, game, folder):
        maximise(x, game.wid)
        until(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in wm_state(x, game.wid) and game.geometry()[0] == 1920, 10,
              "the window maximised")
        maximised = game.geometry()
        assert maximised[1] < 1080, maximised  # the title bar stays: the same picture size as fullscreen
        until(lambda: near(game.pixel(*to_window(maximised, *PANE_PROBE)), PANE), 10, "the frame maximised")
        # The whole window read back, as a screenshot tool does: the fault showed after it, not always without.
        shot = os.path.join(folder.base, "maximised.png")
        game.screenshot(shot)
        assert os.path.getsize(shot) > 0
        toggle = ("alt+Return",)
        game.xdotool("mousemove", "--window", str(game.wid), "20", "20")
        game.press(*toggle, settle=0.5)
        until(lambda: game.geometry() == screen, 10, "fullscreen")
        # The frame where the fullscreen window shows it, not the old surface's picture.
        until(lambda: near(game.pixel(*to_window(screen, *PANE_PROBE)), PANE), 10, "the left pane in its place")
        time.sleep(1.0)
        assert near(game.pixel(*to_window(screen, *PANE_PROBE)), PANE)
        assert game.pixel(*to_window(screen, 900, 400)) != (0, 0, 0), "the paper not drawn"
        click_frame(game, QUIBBET)
        # Back as it was: maximised, at the maximised size.
        game.press(*toggle, settle=0.5)
        until(lambda: game.geometry() == maximised, 10, f"the window back at {maximised}")
        assert "_NET_WM_STATE_MAXIMIZED_VERT" in wm_state(x, game.wid), wm_state(x, game.wid)
        until(lambda: near(game.pixel(*to_window(maximised, *PANE_PROBE)), PANE), 10, "the frame maximised again")
        click_frame(game, QUIBBET)
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        assert folder.json("data/users/user.json")[0] == 12, "a click did not reach the quibbet it showed"
        window = folder.json("data/preferences.json")["window"]
        assert window["maximised"] and not window["fullscreen"], window


def client_rect(x, wid):
    """A window's client area on the root window: x, y, w, h."""
    w = x.x.create_resource_object("window", wid)
    at = w.translate_coords(x.x.screen().root, 0, 0)
    g = w.get_geometry()
    return -at.x, -at.y, g.width, g.height


@deadline(120)
def test_a_chart_moved_off_the_held_game_leaves_no_ghost(xvfb):
    files = {"data/users/user.json": stats(quibbets=500, level=5),
             "data/users/purchased_apps.json": '["Stock Market"]'}
    with under_openbox((1920, 1080), files) as (x, game, folder):
        game.xdotool("windowmove", str(game.wid), "360", "240")
        until(lambda: client_rect(x, game.wid)[0] >= 300, 10, "the game window moved")
        time.sleep(0.5)
        click_frame(game, (900, 150))  # the market
        click_frame(game, (500, 80 + 85 + 13), settle=0.1)  # a stock's name: its chart
        chart = game.find_window("poopsi")
        time.sleep(1.0)
        gx, gy, gw, gh = client_rect(x, game.wid)
        cx, cy, cw, ch = client_rect(x, chart)
        # The part of the game window the chart covered and will uncover (left of where it goes).
        left, top = max(gx, cx), max(gy, cy)
        right, bottom = min(gx + gw, cx + cw, 1100), min(gy + gh, cy + ch)
        assert right - left > 100 and bottom - top > 100, (gx, gy, gw, gh, cx, cy, cw, ch)
        game.xdotool("windowmove", str(chart), "1100", "560")
        until(lambda: client_rect(x, chart)[0] >= 1100, 10, "the chart moved")
        time.sleep(1.0)
        rows = game.pixels(left - gx, top - gy, right - left, bottom - top)
        pixels = [p for row in rows[::4] for p in row[::4]]
        white = sum(p == (255, 255, 255) for p in pixels) / len(pixels)
        assert white < 0.05, f"{white:.0%} of the uncovered game window still shows the chart's white"
        assert game.proc.poll() is None
        game.close_window(chart)
        until(lambda: not game.window_shown("poopsi"), 20, "the chart window going away")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


@contextlib.contextmanager
def a_display(screen, manager):
    """An Xvfb of its own, with openbox running on it or no window manager at all."""
    with screen_of(screen) as x:
        wm = None
        try:
            if manager:
                wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
                net_check = x.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
                until(lambda: x.x.screen().root.get_full_property(net_check, X.AnyPropertyType), 20, "openbox")
            yield x
        finally:
            if wm:
                stop_process(wm)


def played(x, folder, then, first_frame=True):
    """A game started in `folder` (once its first frame shows, or its window
    alone), `then(game)` done to it, and closed; what `then` gave."""
    if first_frame:
        game = start(x, folder)
    else:
        game = Game(x, folder, wait_window=False)
        game.wid = game.find_window("Quibbet Clicker")
    try:
        result = then(game)
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        return result
    finally:
        game.kill()


@deadline(120)
def test_every_start_opens_the_window_exactly_where_the_last_one_left_it(xvfb):
    for manager in (False, True):
        with a_display((1920, 1080), manager) as x:
            folder = GameFolder()
            try:
                def moved(game):
                    first = client_rect(x, game.wid)
                    game.xdotool("windowmove", str(game.wid), "300", "200")
                    return until(lambda: (r := client_rect(x, game.wid)) != first and r, 10, "the window moved")

                left_at = played(x, folder, moved)
                saved = folder.json("data/preferences.json")["window"]
                # Twice: a window that creeps is a title bar lower at each start.
                for _ in range(2):
                    opened_at = played(x, folder, lambda game: client_rect(x, game.wid))
                    assert opened_at == left_at, f"{'openbox' if manager else 'no manager'}: {opened_at} != {left_at}"
                assert folder.json("data/preferences.json")["window"] == saved
            finally:
                folder.remove()


@deadline(120)
def test_a_fullscreen_start_shows_the_whole_frame_and_leaves_for_the_window_it_had(xvfb):
    screen = (1920, 1080)
    window = {"width": 1200, "height": 600, "x": 100, "y": 100, "maximised": False, "fullscreen": True}
    for manager in (False, True):
        with a_display(screen, manager) as x:
            with open(os.path.join(SEED, "data", "preferences.json")) as f:
                prefs = dict(json.load(f), window=window)
            folder = GameFolder({"data/preferences.json": json.dumps(prefs)})
            try:
                def whole_then_back(game):
                    until(lambda: game.geometry() == screen, 10, "the window over the screen")
                    # The frame's four corners where the screen shows them (read back from the server, as a
                    # screenshot is), and even bars above and below.
                    y0 = fit(*screen)[1]
                    until(lambda: near(game.pixel(*to_window(screen, *PANE_PROBE)), PANE), 10, "the left pane")
                    corners = [to_window(screen, fx, fy) for fx, fy in ((2, 40), (1197, 40), (2, 597), (1197, 597))]
                    for at in corners:
                        assert not near(game.pixel(*at), game.pixel(5, y0 // 2), 2), f"no frame at {at}"
                    assert game.pixel(5, y0 // 2) == game.pixel(5, screen[1] - 1 - y0 // 2)
                    game.xdotool("mousemove", "--window", str(game.wid), "20", "20")
                    game.press("alt+Return", settle=0.5)
                    until(lambda: client_rect(x, game.wid) == (100, 100, 1200, 600), 10, "the window it had")

                played(x, folder, whole_then_back, first_frame=False)
                saved = folder.json("data/preferences.json")["window"]
                assert not saved["fullscreen"] and (saved["x"], saved["y"]) == (100, 100), saved
            finally:
                folder.remove()


if __name__ == "__main__":
    run_tests(globals())
