"""Drives the real game under Xvfb: a throw-away game folder, the window found
with xdotool, real clicks and keys, a real WM_DELETE_WINDOW close, screenshots."""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
ASSETS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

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


class Xvfb:
    def __init__(self):
        for n in range(91, 140):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
                break
        self.name = f":{n}"
        self.proc = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.x = display.Display(self.name)

    def close(self):
        self.x.close()
        self.proc.terminate()
        self.proc.wait()


class GameFolder:
    """A game folder with the default data files and the staged assets."""

    def __init__(self, files=None, parent=None, name="game"):
        self.base = tempfile.mkdtemp(prefix="qc-bb-", dir=parent)
        self.path = os.path.join(self.base, name)
        shutil.copytree(SEED, self.path)
        os.makedirs(os.path.join(self.path, "images/posts"))
        for f in os.listdir(os.path.join(ASSETS, "images")):
            shutil.copy(os.path.join(ASSETS, "images", f), os.path.join(self.path, "images", f))
        shutil.copytree(os.path.join(ASSETS, "fonts"), os.path.join(self.path, "fonts"))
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


class Game:
    """The real program, started in a game folder on the Xvfb display."""

    def __init__(self, xvfb, folder, extra_env=None, caption="^Quibbet Clicker$"):
        self.xvfb = xvfb
        self.folder = folder
        env = dict(xvfb.env, **(extra_env or {}))
        self.started = time.monotonic()
        self.proc = subprocess.Popen([PROGRAM], cwd=folder.path, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.wid = self.find_window(caption) if caption else None
        if self.wid:
            time.sleep(0.4)  # the first frames

    def find_window(self, caption, timeout=15, own=True):
        """A visible window with this caption; `own` limits it to windows that
        carry the game's process id (SDL's message box does not)."""
        end = time.monotonic() + timeout
        pid = ["--pid", str(self.proc.pid)] if own else []
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                return None
            r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", *pid,
                                "--name", caption], env=self.xvfb.env, capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                return int(ids[0])
            time.sleep(0.05)
        raise AssertionError(f"no window {caption!r}")

    def xdotool(self, *args, wid=None):
        subprocess.run(["xdotool", *args], env=self.xvfb.env, check=True)

    def click(self, x, y, button=1, wid=None, settle=0.3):
        w = str(wid or self.wid)
        self.xdotool("mousemove", "--window", w, str(x), str(y))
        time.sleep(0.05)
        self.xdotool("click", "--window", w, str(button))
        time.sleep(settle)

    def key(self, name, settle=0.3):
        self.xdotool("key", "--window", str(self.wid), name)
        time.sleep(settle)

    def type(self, text, settle=0.3):
        self.xdotool("type", "--delay", "60", "--window", str(self.wid), text)
        time.sleep(settle)

    def close_window(self, wid=None):
        """A real close request: the ICCCM WM_DELETE_WINDOW client message."""
        d = self.xvfb.x
        w = d.create_resource_object("window", wid or self.wid)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        ev = protocol.event.ClientMessage(window=w, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(ev, event_mask=X.NoEventMask)
        d.sync()

    def dismiss_error_box(self):
        """Closes the error message box where SDL could show one (a bare X
        server may give it no way to), so a failed start can end."""
        try:
            box = self.find_window("^Quibbet Clicker: error$", timeout=3, own=False)
        except AssertionError:
            box = None
        if box:
            self.close_window(box)

    def wait_exit(self, timeout=10):
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
            raise AssertionError("the game did not end")
        self.stderr = err
        return self.proc.returncode

    def geometry(self):
        w = self.xvfb.x.create_resource_object("window", self.wid)
        g = w.get_geometry()
        return g.width, g.height

    def caption(self):
        r = subprocess.run(["xdotool", "getwindowname", str(self.wid)], env=self.xvfb.env,
                           capture_output=True, text=True, check=True)
        return r.stdout.strip()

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
        subprocess.run(["import", "-window", str(wid or self.wid), path], env=self.xvfb.env, check=True)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


@contextlib.contextmanager
def play(xvfb, files=None, extra_env=None, caption="^Quibbet Clicker$", **folder_args):
    """A game started in a fresh folder; killed and cleaned up whatever happens."""
    folder = GameFolder(files, **folder_args)
    game = None
    try:
        game = Game(xvfb, folder, extra_env, caption)
        yield game, folder
    finally:
        if game:
            game.kill()
        folder.remove()


def png_rgba(path, w, h):
    """A PNG scaled like the game scales it (nearest neighbour), as RGBA bytes."""
    r = subprocess.run(["convert", path, "-filter", "point", "-resize", f"{w}x{h}!", "-depth", "8", "rgba:-"],
                       capture_output=True, check=True)
    return r.stdout


class Suite:
    """Tiny runner: every test_* function, one Xvfb for all, a plain summary."""

    def __init__(self):
        self.failed = 0
        self.passed = 0

    def run(self, tests):
        xvfb = Xvfb()
        try:
            for t in tests:
                name = t.__name__
                try:
                    t(xvfb)
                    self.passed += 1
                    print(f"ok   {name}", flush=True)
                except Exception as e:  # noqa: BLE001 - report every failure and go on
                    self.failed += 1
                    print(f"FAIL {name}: {type(e).__name__}: {e}", flush=True)
        finally:
            xvfb.close()
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)


def run_tests(namespace):
    Suite().run([f for n, f in sorted(namespace.items()) if n.startswith("test_") and callable(f)])
