"""The real program: window, caption, close and save; a corrupt save refused
untouched; no window without a display, and a display that drops a
connection during its set-up tried again."""
import contextlib
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import (START_TIMEOUT, Game, GameFolder, deadline, play, run_tests, start_xvfb, stats, stop_process, tool,  # noqa: E402
                     until)


def test_window_close_saves_and_ends(xvfb):
    # A bear at level 2 earns 10 quibbets a second, a whole one a pass: the count at the top left
    # moves once a pass has added its income, which the close must then save.
    with play(xvfb, {"data/users/user.json": stats(quibbets=7, level=2)}) as (game, folder):
        assert game.caption() == "Quibbet Clicker", game.caption()
        assert game.geometry() == (1200, 600), game.geometry()
        # The left pane's colour is on screen: a frame was shown.
        assert game.pixel(399, 5) == (255, 248, 247), game.pixel(399, 5)
        count = game.pixels(0, 0, 200, 40)
        until(lambda: game.pixels(0, 0, 200, 40) != count, 20, "a pass with passive income")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json("data/users/user.json")
        assert len(saved) == 19 and saved[0] >= 8 and saved[8] == 2, saved
        assert folder.read("data/users/user.json").split(",")[0].endswith(".0"), "passive income made it real"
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


# ---------------------------------------------------------------- displays

def folder_state(path):
    """Every path in a game folder with its kind, size and time."""
    out = []
    for base, dirs, files in os.walk(path):
        for n in dirs + files:
            p = os.path.join(base, n)
            st = os.lstat(p)
            out.append((os.path.relpath(p, path), st.st_mode, st.st_size, st.st_mtime_ns))
    return sorted(out)


def x_socket(number):
    """The abstract socket an X client tries first for display :number."""
    return f"\0/tmp/.X11-unix/X{number}"


def free_display_number(start=0):
    """A display number that no X server uses: neither socket is there."""
    for n in range(4000 + (os.getpid() + start) % 1000, 65000):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.bind(x_socket(n))
            except OSError:
                continue
            return n
    raise RuntimeError("no free display number")


def test_without_a_display_the_start_ends_at_once_touching_nothing(xvfb):
    runtime = tempfile.mkdtemp(prefix="qc-bb-runtime-")
    dead = free_display_number()
    # (the display variables, what the message must name, a save file to damage)
    cases = {
        "none named": ({"DISPLAY": None, "WAYLAND_DISPLAY": None},
                       ["DISPLAY not set", "WAYLAND_DISPLAY not set"], None),
        "none named, a damaged save": ({"DISPLAY": None, "WAYLAND_DISPLAY": None},
                                       ["DISPLAY not set", "WAYLAND_DISPLAY not set"], "data/users/user.json"),
        "an X display with no server": ({"DISPLAY": f":{dead}", "WAYLAND_DISPLAY": None},
                                        [f'DISPLAY=":{dead}"', "WAYLAND_DISPLAY not set"], None),
        "a Wayland display that is not there": (
            {"DISPLAY": None, "WAYLAND_DISPLAY": "qc-no-such-display", "XDG_RUNTIME_DIR": runtime},
            ["DISPLAY not set", 'WAYLAND_DISPLAY="qc-no-such-display"'], None),
    }
    try:
        for what, (env, named, damaged) in cases.items():
            folder = GameFolder()
            try:
                # Not even the lock file is made.
                os.remove(os.path.join(folder.path, "data/.lock"))
                if damaged:
                    folder.write(damaged, "[0, 1, 2")
                before = folder_state(folder.path)
                game = Game(xvfb, folder, env, wait_window=False)
                status = game.wait_exit()
                assert status == 1, f"{what}: status {status}"
                lines = [line for line in game.stderr.splitlines() if line.startswith("quibbet-clicker: ")]
                assert lines and all(n in lines[0] for n in named), f"{what}: {game.stderr!r}"
                assert folder_state(folder.path) == before, what
            finally:
                folder.remove()
    finally:
        os.rmdir(runtime)


class OwnXvfb:
    """An X server that no client of the test stays connected to: like any X
    server it resets whenever its last client leaves, and a reset closes
    every connection still being set up."""

    def __init__(self):
        self.proc, self.number = start_xvfb()

    def close(self):
        stop_process(self.proc)


class DroppingDisplay:
    """A display in front of a real one that closes the connections whose
    numbers (from 0) it is given after reading their first bytes, as a reset
    does; the others are relayed."""

    def __init__(self, real_number, drops):
        self.real = x_socket(real_number)
        self.drops = set(drops)
        self.dropped = 0
        self.count = 0
        self.listener = None
        for attempt in range(100):
            number = free_display_number(attempt)
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.bind(x_socket(number))
            except OSError:  # taken between the look and the bind
                s.close()
                continue
            self.listener, self.name = s, f":{number}"
            break
        self.listener.listen(16)
        self.sockets = [self.listener]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.sockets.append(client)
            number, self.count = self.count, self.count + 1
            if number in self.drops:
                with contextlib.suppress(OSError):
                    client.settimeout(5)
                    client.recv(12)  # the client's first bytes of the set-up
                client.close()
                self.dropped += 1
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.sockets.append(server)
            try:
                server.connect(self.real)
            except OSError:
                client.close()
                continue
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._relay, args=(a, b), daemon=True).start()

    @staticmethod
    def _relay(src, dst):
        with contextlib.suppress(OSError):
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        with contextlib.suppress(OSError):
            dst.shutdown(socket.SHUT_WR)

    def close(self):
        for s in self.sockets:
            with contextlib.suppress(OSError):
                s.shutdown(socket.SHUT_RDWR)
            s.close()


@deadline(150)
def test_a_start_on_a_resetting_display_under_queries_comes_up(xvfb):
    # Each start is looked for as a player's tools look: `xdotool search`
    # every 0.1 s from the spawn, each a client that connects and leaves (and
    # so resets the server when it was the last); each game is then killed
    # and the next one starts at once. In front of the server, a display
    # drops the given connections as a reset does. SDL opens two connections
    # to an X display: a drop of either fails that try.
    cases = {
        "none dropped": [],
        "the first dropped": [0],
        "the second dropped": [1],
        "the first three dropped": [0, 1, 2],
    }
    server = OwnXvfb()
    queries = dict(xvfb.env, DISPLAY=f":{server.number}")
    try:
        for what, drops in cases.items():
            proxy = DroppingDisplay(server.number, drops)
            folder = GameFolder()
            game = None
            try:
                game = Game(xvfb, folder, {"DISPLAY": proxy.name}, wait_window=False)

                def shown():
                    game.ended()
                    found = tool("xdotool", "search", "--onlyvisible", "--pid", str(game.proc.pid),
                                 env=queries, check=False, capture_output=True, text=True).stdout.split()
                    if not found:
                        time.sleep(0.1)
                    return found
                until(shown, START_TIMEOUT, f"{what}: the game's window")
                assert proxy.dropped == len(drops), f"{what}: {proxy.dropped} dropped"
            finally:
                if game:
                    game.kill()
                proxy.close()
                folder.remove()
    finally:
        server.close()


if __name__ == "__main__":
    run_tests(globals())
