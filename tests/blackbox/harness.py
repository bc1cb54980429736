"""Drives the real game under Xvfb: a throw-away game folder, the window found
by its _NET_WM_NAME, real clicks and keys, a real WM_DELETE_WINDOW close,
screenshots.

Nothing here may hang: every game runs in its own process group and is ended
with the whole group (SDL shows its error box from a forked child that holds
the game's pipes), every wait has a timeout, and every test case has its own
deadline (SIGALRM), so a fault fails fast with a message."""
import atexit
import contextlib
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error, protocol
from Xlib.ext import xtest

PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
ASSETS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

TITLE = "Quibbet Clicker"
ERROR_BOX = "Quibbet Clicker: error"
DAMAGED_BOX = "Quibbet Clicker: a save file is damaged"  # a start's save it cannot read
PANE = (255, 248, 247)  # the left pane's colour, drawn in every frame

# Generous bounds for a loaded two-core machine; a healthy run needs a fraction.
START_TIMEOUT = 30     # from the start to the first frame on screen
EXIT_TIMEOUT = 15      # from a close request to the process's end
TOOL_TIMEOUT = 15      # one xdotool / ImageMagick call
DEFAULT_DEADLINE = 60  # one test case, unless it asks for more
SUITE_BUDGET = 280     # one script; CTest gives it 300 s

# The default data files a player's first start gets: the staged seed tree.
SEED = os.path.join(ASSETS, "seed") if ASSETS else None


def stats(quibbets=0, fed=0, level=0, **kw):
    """A 19-entry statistics list as user.json holds it."""
    s = [quibbets, fed, 0, 0, 0, 0, 1, 25, level, 10 * (level + 1), 500, "", 0, False, 14, 0, 1, 5, 10]
    names = ["quibbets", "t_bear_fed", "pps", "likes", "subscribers", "views", "quibbets_per_click",
             "bear_feed_cost", "level", "level_up", "sub_cost", "stock", "stock_buy_price",
             "daily_keywords", "last_date", "golden_quibbets", "ppc_cost", "like_give", "like_cost"]
    for k, v in kw.items():
        s[names.index(k)] = v
    return json.dumps(s)


def until(condition, timeout, what):
    """Polls `condition` until it gives a true value, which is returned."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(0.05)


# ---------------------------------------------------------------- processes

_live_groups = set()


def _end_group(pgid):
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(pgid, signal.SIGKILL)
    _live_groups.discard(pgid)


@atexit.register
def _end_all_groups():
    for pgid in list(_live_groups):
        _end_group(pgid)


def tool(*args, env, check=True, timeout=TOOL_TIMEOUT, **kw):
    """A helper program (xdotool, import, convert), never left to hang."""
    return subprocess.run(list(args), env=env, check=check, timeout=timeout, **kw)


# ---------------------------------------------------------------- X

def start_xvfb(size="1280x720"):
    """An Xvfb on a display it picks itself, and its number: other developers'
    test runs start theirs on this machine at the same time."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        return proc, int(number)
    except BaseException:
        proc.kill()
        proc.wait(timeout=10)
        raise
    finally:
        os.close(read_end)


def stop_process(proc):
    """Ends a server the test started: politely, then for sure."""
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=10)


class Xvfb:
    def __init__(self, size="1280x720"):
        self.proc, number = start_xvfb(size)
        try:
            self.name = f":{number}"
            self.env = dict(os.environ, DISPLAY=self.name)
            self.env.pop("SDL_VIDEODRIVER", None)
            # Silent, and the same on every machine: no test plays on the
            # speakers or needs a sound card. A test of the sound sets its own.
            self.env["SDL_AUDIODRIVER"] = "dummy"
            self.env.pop("SDL_DISKAUDIOFILE", None)
            self.x = until(self._connect, 20, "a connection to Xvfb")
        except BaseException:
            self.proc.kill()
            self.proc.wait(timeout=10)
            raise

    def _connect(self):
        try:
            return display.Display(self.name)
        except Exception:  # noqa: BLE001 - the server is not listening yet
            return None

    def reconnect(self):
        """A fresh connection, after a deadline may have cut a request in half.
        The new one opens first: the server resets when its last client leaves."""
        old, self.x = self.x, display.Display(self.name)
        with contextlib.suppress(Exception):
            old.close()

    def close(self):
        with contextlib.suppress(Exception):
            self.x.close()
        stop_process(self.proc)

    def release_held_keys(self):
        """Lets go of every key the server still holds down. A key typed as a
        game quits can lose its release, and the server's autorepeat would
        then type it into the next game on this display (an F11 held over
        quits it at its first focus)."""
        keymap = self.x.query_keymap()
        for index, byte in enumerate(keymap):
            for bit in range(8):
                if byte & (1 << bit):
                    xtest.fake_input(self.x, X.KeyRelease, index * 8 + bit)
        self.x.sync()

    def windows(self, title=None, pid=None):
        """Viewable top-level windows as (id, title, pid), read from
        _NET_WM_NAME (UTF8_STRING, the same in every locale) and _NET_WM_PID.
        Without a window manager these are the root window's children; with
        one, the children of its frames."""
        d = self.x
        net_name = d.intern_atom("_NET_WM_NAME")
        utf8 = d.intern_atom("UTF8_STRING")
        net_pid = d.intern_atom("_NET_WM_PID")
        found = []
        tops = d.screen().root.query_tree().children
        candidates = list(tops)
        for top in tops:
            with contextlib.suppress(error.XError):
                candidates += top.query_tree().children
        for w in candidates:
            try:  # a window may go away between the listing and the reads
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                prop = w.get_full_property(net_name, utf8)
                name = prop.value.decode("utf-8", "replace") if prop else None
                prop = w.get_full_property(net_pid, X.AnyPropertyType)
                owner = int(prop.value[0]) if prop and len(prop.value) else None
            except error.XError:
                continue
            if title is not None and name != title:
                continue
            if pid is not None and owner != pid:
                continue
            found.append((w.id, name, owner))
        return found


class GameFolder:
    """A game folder with the default data files and the staged assets."""

    def __init__(self, files=None, parent=None, name="game"):
        self.base = tempfile.mkdtemp(prefix="qc-bb-", dir=parent)
        self.path = os.path.join(self.base, name)
        shutil.copytree(SEED, self.path)
        os.makedirs(os.path.join(self.path, "images/posts"))
        for f in os.listdir(os.path.join(ASSETS, "images")):
            shutil.copy(os.path.join(ASSETS, "images", f), os.path.join(self.path, "images", f))
        shutil.copytree(os.path.join(ASSETS, "sounds"), os.path.join(self.path, "sounds"))
        shutil.copytree(os.path.join(ASSETS, "fonts"), os.path.join(self.path, "fonts"))
        # The lock file a first start creates (empty, never written after): a
        # folder the game has run in has it, and the tests that compare a
        # folder before and after a start then see any change made to it.
        with open(os.path.join(self.path, "data/.lock"), "w"):
            pass
        for rel, content in (files or {}).items():
            self.write(rel, content)

    def write(self, rel, content):
        with open(os.path.join(self.path, rel), "w") as f:
            f.write(content)

    def read(self, rel):
        with open(os.path.join(self.path, rel)) as f:
            return f.read()

    def json(self, rel):
        return json.loads(self.read(rel))

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def send_close(xvfb, wid):
    """The ICCCM close request (WM_DELETE_WINDOW) to a window, as a window
    manager sends it when the player closes the window."""
    d = xvfb.x
    w = d.create_resource_object("window", wid)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    ev = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(ev, event_mask=X.NoEventMask)
    d.sync()


class Game:
    """The real program, started in a game folder on the Xvfb display, in a
    process group of its own. With `wait_window` the start waits for the
    window and its first frame. A variable that `extra_env` sets to None is
    left out of the game's environment."""

    def __init__(self, xvfb, folder, extra_env=None, wait_window=True, program=None):
        self.xvfb = xvfb
        self.folder = folder
        self.stderr = ""
        env = {k: v for k, v in dict(xvfb.env, **(extra_env or {})).items() if v is not None}
        self.started = time.monotonic()
        self.proc = subprocess.Popen([program or PROGRAM], cwd=folder.path, env=env, start_new_session=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        _live_groups.add(self.proc.pid)
        self.wid = None
        if wait_window:
            self.wid = self.find_window(TITLE, timeout=START_TIMEOUT)
            until(lambda: self.pixel(399, 5) == PANE, START_TIMEOUT, "the game's first frame")
            # That frame comes before the main loop: let it run a few passes
            # (100 ms each) so that the game is as a player finds it.
            time.sleep(0.5)

    def ended(self):
        """Raises with what the game said when it is no longer running."""
        if self.proc.poll() is not None:
            self.end_group()
            _, err = self.proc.communicate(timeout=EXIT_TIMEOUT)
            raise AssertionError(f"the game ended with status {self.proc.returncode}: {err[:600]!r}")

    def find_window(self, title, timeout=START_TIMEOUT, own=True):
        """A viewable window with exactly this title; `own` limits it to the
        game's windows (SDL's error box carries no process id)."""
        def look():
            if own:
                self.ended()
            hits = self.xvfb.windows(title, self.proc.pid if own else None)
            return hits[0][0] if hits else None
        return until(look, timeout, f"a window {title!r}")

    def window_shown(self, title):
        return bool(self.xvfb.windows(title, self.proc.pid))

    def xdotool(self, *args):
        try:
            tool("xdotool", *args, env=self.xvfb.env)
        except subprocess.CalledProcessError:
            time.sleep(0.2)
            self.ended()  # the window went away with the game: say why
            raise

    def click(self, x, y, button=1, wid=None, settle=0.3):
        w = str(wid or self.wid)
        self.xdotool("mousemove", "--window", w, str(x), str(y))
        time.sleep(0.05)
        self.xdotool("click", "--window", w, str(button))
        time.sleep(settle)

    def key(self, name, settle=0.3):
        """A key sent straight to the game window, whatever has the focus."""
        self.xdotool("key", "--window", str(self.wid), name)
        time.sleep(settle)

    def press(self, name, settle=0.3):
        """A key typed on the keyboard: it reaches whatever window has the X input focus.
        Down and up are two commands: a key that ends the game takes the focused
        window with it, and the release must still reach the server."""
        self.xdotool("keydown", name)
        tool("xdotool", "keyup", name, env=self.xvfb.env, check=False)
        time.sleep(settle)

    def type(self, text, settle=0.3):
        self.xdotool("type", "--delay", "60", "--window", str(self.wid), text)
        time.sleep(settle)

    def close_window(self, wid=None):
        """A real close request: the ICCCM WM_DELETE_WINDOW client message."""
        send_close(self.xvfb, wid or self.wid)

    def error_box(self, timeout=START_TIMEOUT):
        """SDL's error box (or the box about a damaged save), once it shows;
        None when the game ended without one. Closing either ends the game."""
        def look():
            hits = self.xvfb.windows(ERROR_BOX) or self.xvfb.windows(DAMAGED_BOX)
            if hits:
                return hits[0][0]
            return -1 if self.proc.poll() is not None else None
        box = until(look, timeout, "the error box or the game's end")
        return None if box == -1 else box

    def dismiss_error_box(self):
        """Closes the error box, so a failed start can end."""
        box = self.error_box()
        if box:
            self.close_window(box)
        return box

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.end_group()
            _, err = self.proc.communicate(timeout=EXIT_TIMEOUT)
            self.stderr = err
            raise AssertionError(f"the game did not end within {timeout} s (stderr: {err[-500:]!r})")
        # The game is gone; anything left in its group (an error box) goes too.
        self.end_group()
        self.stderr = err
        return self.proc.returncode

    def geometry(self, wid=None):
        w = self.xvfb.x.create_resource_object("window", wid or self.wid)
        g = w.get_geometry()
        return g.width, g.height

    def caption(self, wid=None):
        hits = [name for w, name, _ in self.xvfb.windows() if w == (wid or self.wid)]
        return hits[0] if hits else None

    def pixels(self, x, y, w, h, wid=None):
        """RGB rows of a window area, read from the X server."""
        win = self.xvfb.x.create_resource_object("window", wid or self.wid)
        raw = win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for j in range(h):
            row = []
            for i in range(w):
                b, g, r = raw[(j * w + i) * 4:(j * w + i) * 4 + 3]
                row.append((r, g, b))
            rows.append(row)
        return rows

    def pixel(self, x, y, wid=None):
        return self.pixels(x, y, 1, 1, wid)[0][0]

    def screenshot(self, path, wid=None):
        tool("import", "-window", str(wid or self.wid), path, env=self.xvfb.env)

    def cpu_seconds(self):
        """User plus system CPU time the game has used so far."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def end_group(self):
        _end_group(self.proc.pid)

    def kill(self):
        self.end_group()
        with contextlib.suppress(subprocess.TimeoutExpired):
            self.proc.communicate(timeout=EXIT_TIMEOUT)


@contextlib.contextmanager
def play(xvfb, files=None, extra_env=None, wait_window=True, program=None, **folder_args):
    """A game started in a fresh folder; ended and cleaned up whatever happens."""
    folder = GameFolder(files, **folder_args)
    game = None
    try:
        game = Game(xvfb, folder, extra_env, wait_window, program)
        yield game, folder
    finally:
        if game:
            game.kill()
        folder.remove()


def png_rgba(path, w, h):
    """A PNG scaled like the game scales it (nearest neighbour), as RGBA bytes."""
    r = tool("convert", path, "-filter", "point", "-resize", f"{w}x{h}!", "-depth", "8", "rgba:-",
             env=os.environ, capture_output=True)
    return r.stdout


# ---------------------------------------------------------------- runner

class DeadlinePassed(BaseException):
    """Raised by the alarm; a BaseException so that no `except Exception` on
    the way swallows it."""


def deadline(seconds):
    """Gives a test case more (or less) time than DEFAULT_DEADLINE."""
    def mark(test):
        test.deadline = seconds
        return test
    return mark


def _alarm(signum, frame):
    raise DeadlinePassed("past its deadline")


def _terminated(signum, frame):
    raise SystemExit(f"ended by signal {signum}")


class Suite:
    """Tiny runner: every test_* function, one Xvfb for all, a deadline for
    each, a plain summary."""

    def __init__(self):
        self.failed = 0
        self.passed = 0

    def run(self, tests):
        signal.signal(signal.SIGALRM, _alarm)
        signal.signal(signal.SIGTERM, _terminated)
        budget_end = time.monotonic() + SUITE_BUDGET
        xvfb = Xvfb()
        try:
            for t in tests:
                name = t.__name__
                left = int(budget_end - time.monotonic())
                if left < 5:
                    self.failed += 1
                    print(f"FAIL {name}: not run, the suite's {SUITE_BUDGET} s are used up", flush=True)
                    continue
                limit = min(getattr(t, "deadline", DEFAULT_DEADLINE), left)
                started = time.monotonic()
                xvfb.release_held_keys()
                signal.alarm(limit)
                try:
                    t(xvfb)
                    signal.alarm(0)
                    self.passed += 1
                    print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)
                except (Exception, DeadlinePassed) as e:  # noqa: BLE001 - report every failure and go on
                    signal.alarm(0)
                    self.failed += 1
                    if isinstance(e, DeadlinePassed):
                        e = DeadlinePassed(f"still running after its {limit} s deadline")
                    print(f"FAIL {name}: {type(e).__name__}: {e}", flush=True)
                    xvfb.reconnect()
                finally:
                    _end_all_groups()
        finally:
            signal.alarm(0)
            _end_all_groups()
            xvfb.close()
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)


def run_tests(namespace):
    """Runs the script's test_* functions; QC_BB_ONLY=name,name picks some of them."""
    only = [n for n in os.environ.get("QC_BB_ONLY", "").split(",") if n]
    Suite().run([f for n, f in sorted(namespace.items())
                 if n.startswith("test_") and callable(f) and (not only or n in only)])
