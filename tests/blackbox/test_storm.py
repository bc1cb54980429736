"""A storm of what a player may do to the window, faster than any player:
clicks, keys, resizes, moves and fullscreen toggles in a seeded random order,
bounded in count and in time, with no window manager and under a real one
(openbox). The game must come through alive, say nothing of an X error, save
and end as asked, and start again from what it saved."""
import contextlib
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import PROGRAM, Game, GameFolder, Xvfb, deadline, run_tests, stats, stop_process, tool, until  # noqa: E402

from Xlib import X, XK  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

SCREEN = (1280, 720)
# The game's handler of X errors alone, built beside the game for the tests (tests/blackbox/x_error_probe.cpp).
PROBE = os.path.join(os.path.dirname(PROGRAM), "quibbet-x-error-probe") if PROGRAM else None
# A fixed seed, so that a storm that fails can be played again exactly; QC_STORM_SEED picks another.
SEED = int(os.environ.get("QC_STORM_SEED", "20270104"))
ACTIONS = 700         # at most this many actions a storm
STORM_SECONDS = 45    # and for at most this long
# Keys a player may press anywhere; F11 (save and quit) is left out: the storm is to survive.
KEYS = ["Tab", "Left", "Right", "Up", "Down", "Return", "space", "Escape", "BackSpace", "m", "a", "q", "z", "1"]
# The sizes a resize picks from: from well below the smallest the game asks for to past the screen.
SIZES = ((120, 1600), (90, 1000))


class Storm:
    """Drives the game's window straight through the X server (XTEST for the
    pointer and the keyboard), many actions a second."""

    def __init__(self, xvfb, game, rng):
        self.x = xvfb.x
        self.game = game
        self.rng = rng
        self.window = self.x.create_resource_object("window", game.wid)
        self.counts = {}

    def keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def keys(self, *names):
        """A chord typed on the keyboard, to the window with the input focus."""
        with contextlib.suppress(Exception):  # the game's window may be on its way to another size
            self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        codes = [self.keycode(n) for n in names]
        for c in codes:
            xtest.fake_input(self.x, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, c)
        self.x.sync()

    def click(self):
        """A left click somewhere on the window, wherever it stands now."""
        # Drawn before the window is read: the storm is the same whatever size it finds.
        fx, fy = self.rng.random(), self.rng.random()
        g = self.window.get_geometry()
        at = self.window.translate_coords(self.x.screen().root, 0, 0)
        px, py = -at.x + int(fx * g.width), -at.y + int(fy * g.height)
        xtest.fake_input(self.x, X.MotionNotify, x=max(0, min(px, SCREEN[0] - 1)), y=max(0, min(py, SCREEN[1] - 1)))
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def resize(self):
        self.window.configure(width=self.rng.randint(*SIZES[0]), height=self.rng.randint(*SIZES[1]))
        self.x.sync()

    def move(self):
        self.window.configure(x=self.rng.randint(-200, SCREEN[0] - 100), y=self.rng.randint(-100, SCREEN[1] - 100))
        self.x.sync()

    def act(self):
        kind = self.rng.choices(["click", "key", "focus", "resize", "move", "fullscreen"],
                                weights=[30, 20, 10, 22, 6, 12])[0]
        self.counts[kind] = self.counts.get(kind, 0) + 1
        if kind == "click":
            self.click()
        elif kind == "key":
            self.keys(self.rng.choice(KEYS))
        elif kind == "focus":
            for _ in range(self.rng.randint(1, 4)):
                self.keys(*self.rng.choice([["Tab"], ["Shift_L", "Tab"], ["Down"], ["Right"]]))
        elif kind == "resize":
            self.resize()
        elif kind == "move":
            self.move()
        else:
            self.keys("Alt_L", "Return")

    def run(self, actions, seconds):
        end = time.monotonic() + seconds
        done = 0
        while done < actions and time.monotonic() < end:
            self.act()
            done += 1
            # Now in a burst, now after a frame or two.
            time.sleep(self.rng.choice([0, 0, 0.005, 0.02, 0.06, 0.15]))
            if self.game.proc.poll() is not None:
                self.game.ended()
        return done


def fake_browser(parent):
    """An xdg-open that opens nothing: a click or a key may reach Help."""
    bindir = os.path.join(parent, "bin")
    os.makedirs(bindir)
    with open(os.path.join(bindir, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
    return {"PATH": bindir + ":" + os.environ["PATH"]}


def x_errors(text):
    return [line for line in text.splitlines() if "X Error" in line or "X error" in line]


def weather(x, seed):
    """The game through a storm, then closed, then started again from its saves."""
    parent = tempfile.mkdtemp(prefix="qc-bb-storm-")
    env = fake_browser(parent)
    folder = GameFolder({"data/users/user.json": stats(quibbets=500)}, parent=parent)
    game = None
    try:
        game = Game(x, folder, env)  # its first frame on screen at 1x
        storm = Storm(x, game, random.Random(seed))
        done = storm.run(ACTIONS, STORM_SECONDS)
        print(f"     seed {seed}: {done} actions {storm.counts}", flush=True)
        assert game.proc.poll() is None, "the game ended in the storm"
        # Calm again: the window is still the game's, and a close saves and ends it.
        x.release_held_keys()
        game.find_window("Quibbet Clicker")
        game.close_window()
        status = game.wait_exit()
        assert status == 0 and not x_errors(game.stderr), f"status {status}: {game.stderr[-800:]!r}"
        saved = folder.json("data/users/user.json")
        window = folder.json("data/preferences.json")["window"]
        assert window["width"] > 0, window
        # What it saved starts the next game (at whatever size and place the storm left it).
        again = Game(x, folder, env, wait_window=False)
        again.wid = again.find_window("Quibbet Clicker")
        again.close_window()
        assert again.wait_exit() == 0, again.stderr
        # Only the income of those moments added: the second game went on from the first's saves.
        later = folder.json("data/users/user.json")
        assert later[1:] == saved[1:] and later[0] >= saved[0], (saved, later)
    finally:
        if game:
            game.kill()
        folder.remove()
        with contextlib.suppress(OSError):
            os.remove(os.path.join(parent, "bin", "xdg-open"))
            os.rmdir(os.path.join(parent, "bin"))
            os.rmdir(parent)


@contextlib.contextmanager
def screen():
    xvfb = Xvfb(f"{SCREEN[0]}x{SCREEN[1]}")
    try:
        yield xvfb
    finally:
        xvfb.close()


@deadline(120)
def test_a_storm_without_a_window_manager(xvfb):
    with screen() as x:
        weather(x, SEED)


@deadline(120)
def test_a_storm_under_a_window_manager(xvfb):
    with screen() as x:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            net_check = x.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
            until(lambda: x.x.screen().root.get_full_property(net_check, X.AnyPropertyType), 20, "openbox")
            weather(x, SEED + 1)
        finally:
            stop_process(wm)


def test_an_x_error_that_still_comes_is_told_and_the_game_goes_on(xvfb):
    r = tool(PROBE, env=xvfb.env, check=False, capture_output=True, text=True, start_new_session=True)
    assert r.returncode == 0 and r.stdout == "went on\n", (r.returncode, r.stdout, r.stderr[-600:])
    told = x_errors(r.stderr)
    assert len(told) == 1 and "BadValue" in told[0] and "the game goes on" in told[0], r.stderr[-600:]


if __name__ == "__main__":
    run_tests(globals())
