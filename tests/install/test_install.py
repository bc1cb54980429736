"""The installed game: `cmake --install` into a temporary prefix, the game started by its menu
entry's command, the player's folder the launcher prepares, upgrades (the art copied only when
its version differs), links where the game's own folders belong, and a start that cannot write
(read-only or full disk), which must say so and leave nothing half-made.

usage: test_install.py CMAKE BUILD_DIR       install BUILD_DIR into a temporary prefix, run all
       test_install.py --installed PREFIX    first starts only, against an installed package
"""
import contextlib
import errno
import filecmp
import functools
import json
import os
import resource
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "blackbox"))
from harness import X, Xvfb, protocol, stats  # noqa: E402

APP_ID = "io.github.quibbetclicker.QuibbetClicker"
SEED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "seed")
SEED_FILES = sorted(os.path.relpath(os.path.join(d, f), SEED) for d, _, fs in os.walk(SEED) for f in fs)
LSAN = {k: v for k, v in os.environ.items() if k == "LSAN_OPTIONS"}

PREFIX = None  # the installation under test
BUILD = None


def deadline(seconds):
    """Every case ends within its own deadline, whatever it waits on."""
    def wrap(case):
        @functools.wraps(case)
        def run(*args):
            def expired(*_):
                raise TimeoutError(f"over its {seconds} s deadline")
            old = signal.signal(signal.SIGALRM, expired)
            signal.alarm(seconds)
            try:
                return case(*args)
            finally:
                signal.alarm(0)
                signal.signal(signal.SIGALRM, old)
        return run
    return wrap


def world_readable(path):
    """mkdtemp makes 0700 folders; the unprivileged runs must reach what is inside."""
    os.chmod(path, 0o755)
    return path


class Player:
    """A player's account for one case: its own HOME, and XDG_DATA_HOME set to `data_home`
    inside the case's folder (None: unset; `relative`: given as that relative path, which the
    launcher must ignore)."""

    def __init__(self, data_home="data home", relative=False):
        self.root = world_readable(tempfile.mkdtemp(prefix="qc-player-"))
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        self.xdg = data_home if relative else data_home and os.path.join(self.root, data_home)
        self.data_home = None if relative else self.xdg
        self.folder = os.path.join(self.data_home or os.path.join(self.home, ".local", "share"),
                                   "quibbet-clicker")

    def env(self, xvfb=None, prefix=None):
        env = dict(xvfb.env if xvfb else os.environ, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        if self.xdg:
            env["XDG_DATA_HOME"] = self.xdg
        if not xvfb:
            env.pop("DISPLAY", None)
        env["PATH"] = os.path.join(prefix or PREFIX, "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        return env

    def path(self, rel):
        return os.path.join(self.folder, rel)

    def read(self, rel, mode="r"):
        with open(self.path(rel), mode) as f:
            return f.read()

    def write(self, rel, content):
        with open(self.path(rel), "w") as f:
            f.write(content)

    def remove(self):
        for d, _, _ in os.walk(self.root):
            os.chmod(d, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


@contextlib.contextmanager
def player(data_home="data home", relative=False):
    p = Player(data_home, relative)
    try:
        yield p
    finally:
        p.remove()


@contextlib.contextmanager
def private_prefix():
    """A copy of the installation that a case may change (new art for an upgrade)."""
    root = world_readable(tempfile.mkdtemp(prefix="qc-prefix-"))
    try:
        copy = os.path.join(root, "usr")
        shutil.copytree(PREFIX, copy, symlinks=True)
        yield copy
    finally:
        shutil.rmtree(root, ignore_errors=True)


@contextlib.contextmanager
def launched(cmd, env, cwd=None, preexec_fn=None):
    """A started command in its own process group, ended with the whole group."""
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, start_new_session=True, preexec_fn=preexec_fn,
                            restore_signals=preexec_fn is None)
    try:
        yield proc
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate(timeout=10)


def finish(proc, timeout=15):
    """The exit status with everything printed; the process must end by itself."""
    out, err = proc.communicate(timeout=timeout)
    proc.out, proc.err = out, err
    return proc.returncode


def menu_command(prefix):
    """The command line of the installed menu entry."""
    with open(os.path.join(prefix, "share", "applications", APP_ID + ".desktop")) as f:
        execs = [line[len("Exec="):].strip() for line in f if line.startswith("Exec=")]
    assert len(execs) == 1, execs
    assert "%" not in execs[0], f"the game takes no files or URLs: {execs[0]}"
    return shlex.split(execs[0])


def window_name(xvfb, wid):
    w = xvfb.x.create_resource_object("window", wid)
    prop = w.get_full_property(xvfb.x.intern_atom("_NET_WM_NAME"), X.AnyPropertyType)
    return prop.value.decode() if prop else None


def game_window(xvfb, proc, timeout=20):
    """The game's visible window: found by process id, its caption read as UTF-8."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if proc.poll() is not None:
            raise AssertionError(f"the game ended (status {proc.returncode}) before its window came up: "
                                 f"{proc.stderr.read()}")
        r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid)],
                           env=xvfb.env, capture_output=True, text=True, timeout=5)
        for wid in map(int, r.stdout.split()):
            if window_name(xvfb, wid) == "Quibbet Clicker":
                time.sleep(0.4)  # the first frames
                return wid
        time.sleep(0.1)
    raise AssertionError("no game window")


def close_window(xvfb, wid):
    """A real close request: the ICCCM WM_DELETE_WINDOW client message."""
    d = xvfb.x
    w = d.create_resource_object("window", wid)
    ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
                                      data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    w.send_event(ev, event_mask=X.NoEventMask)
    d.sync()


def play_once(xvfb, who, prefix=None, cwd=None):
    """Starts the game from the menu entry's command, sees its window, closes it: a clean exit."""
    prefix = prefix or PREFIX
    with launched(menu_command(prefix), who.env(xvfb, prefix), cwd=cwd or who.root) as proc:
        close_window(xvfb, game_window(xvfb, proc))
        status = finish(proc)
        assert status == 0, (status, proc.err)
        return proc.out


def snapshot(top):
    """Every folder and file under `top` with the files' bytes: to show nothing changed."""
    seen = {}
    for d, dirs, files in os.walk(top):
        for n in dirs:
            seen[os.path.relpath(os.path.join(d, n), top)] = "folder"
        for n in files:
            with open(os.path.join(d, n), "rb") as f:
                seen[os.path.relpath(os.path.join(d, n), top)] = f.read()
    return seen


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


def share(*rel):
    return os.path.join(PREFIX, "share", "quibbet-clicker", *rel)


# ---- the installed tree ----

@deadline(30)
def test_install_puts_each_piece_in_its_place(_xvfb):
    programs = ["bin/quibbet-clicker", "libexec/quibbet-clicker/quibbet-clicker"]
    files = [
        "share/quibbet-clicker/fonts/porky_font.ttf",
        "share/quibbet-clicker/fonts/LICENSE-porky_font.txt",
        "share/quibbet-clicker/images/help.html",
        "share/quibbet-clicker/art-version",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/doc/quibbet-clicker/copyright",
        "share/doc/quibbet-clicker/CC-BY-SA-4.0.txt",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    ]
    for rel in programs + files:
        assert os.path.isfile(os.path.join(PREFIX, rel)), f"{rel} not installed"
    for rel in programs:
        assert os.stat(os.path.join(PREFIX, rel)).st_mode & stat.S_IXOTH, f"{rel} is not executable"
    # Every picture the build made, and the default data files byte for byte.
    assert sorted(os.listdir(share("images"))) == sorted(os.listdir(os.path.join(BUILD, "assets", "images")))
    assert sorted(os.listdir(share("sounds"))) == sorted(os.listdir(os.path.join(BUILD, "assets", "sounds")))
    for rel in SEED_FILES:
        assert filecmp.cmp(share("seed", rel), os.path.join(SEED, rel), shallow=False), rel
    for px in (32, 48, 64, 128, 256):
        icon = os.path.join(PREFIX, "share", "icons", "hicolor", f"{px}x{px}", "apps", APP_ID + ".png")
        assert png_size(icon) == (px, px), (icon, png_size(icon))


# ---- first start: the menu entry's command prepares the player's folder ----

FIRST_STARTS = [
    # (case, XDG_DATA_HOME in the case's folder or None, given as a relative path, player's folder)
    ("XDG_DATA_HOME", "data home", False, "data home/quibbet-clicker"),
    ("spaces and quotes", "it's \"my\" $HOME & `games`", False, "it's \"my\" $HOME & `games`/quibbet-clicker"),
    ("no XDG_DATA_HOME", None, False, "home/.local/share/quibbet-clicker"),
    ("relative XDG_DATA_HOME is ignored", "relative", True, "home/.local/share/quibbet-clicker"),
]


@deadline(90)
def test_first_start_prepares_the_folder_and_saves_there(xvfb):
    for case, data_home, relative, folder in FIRST_STARTS:
        with player(data_home, relative) as who:
            out = play_once(xvfb, who)
            expected = os.path.join(who.root, folder)
            assert f"your saves are in {expected}\n" in out, (case, out)
            assert os.path.isdir(os.path.join(expected, "images", "posts")), case
            for rel in SEED_FILES:
                assert os.path.isfile(os.path.join(expected, rel)), (case, rel)
            with open(os.path.join(expected, "data", "users", "user.json")) as f:
                saved = json.load(f)
            assert len(saved) == 19, (case, "the game saved its statistics in the folder", saved)
            for rel in os.listdir(share("images")):
                assert filecmp.cmp(share("images", rel), os.path.join(expected, "images", rel), shallow=False), \
                    (case, rel)
            for rel in os.listdir(share("sounds")):
                assert filecmp.cmp(share("sounds", rel), os.path.join(expected, "sounds", rel), shallow=False), \
                    (case, rel)
            assert filecmp.cmp(share("fonts", "porky_font.ttf"), os.path.join(expected, "fonts", "porky_font.ttf"),
                               shallow=False), case
            assert filecmp.cmp(share("art-version"), os.path.join(expected, "images", "art-version"),
                               shallow=False), case
            # Nothing else was made: no staging folder left, HOME untouched when XDG_DATA_HOME is used.
            beside = os.listdir(os.path.dirname(expected))
            assert beside == ["quibbet-clicker"], (case, beside)
            if data_home and not relative:
                assert os.listdir(who.home) == [], case
            assert not os.path.exists(os.path.join(who.root, "relative")), case


# ---- later starts: an upgrade brings new art and never touches saves ----

def new_version(prefix):
    """What an upgrade brings with new art: another stamp."""
    with open(os.path.join(prefix, "share", "quibbet-clicker", "art-version"), "a") as f:
        f.write("upgraded\n")


def art_state(folder):
    """The identity of every file of the game's art in a player's folder: a copy over one changes it."""
    seen = {}
    for sub in ("images", "fonts"):
        for n in sorted(os.listdir(os.path.join(folder, sub))):
            st = os.lstat(os.path.join(folder, sub, n))
            seen[f"{sub}/{n}"] = (st.st_ino, st.st_mtime_ns, st.st_size)
    return seen


@deadline(90)
def test_upgrade_refreshes_art_and_keeps_saves(xvfb):
    with private_prefix() as prefix, player() as who:
        play_once(xvfb, who, prefix)
        who.write("data/users/user.json", stats(quibbets=7))
        who.write("data/users/purchased_apps.json", '["DoZize"]')
        who.write("images/posts/7.png", "the player's picture")
        os.remove(who.path("data/stocks/poopsi.json"))
        # The upgrade: new art, a new help page, and a seed that differs from the player's files.
        art = os.path.join(prefix, "share", "quibbet-clicker")
        shutil.copy(os.path.join(art, "images", "golden_quibbet.png"), os.path.join(art, "images", "quibbet.png"))
        with open(os.path.join(art, "images", "help.html"), "a") as f:
            f.write("<!-- new help -->\n")
        with open(os.path.join(art, "seed", "data", "users", "purchased_apps.json"), "w") as f:
            f.write('["Stock Market"]')
        new_version(prefix)

        play_once(xvfb, who, prefix)

        for rel in ("images/quibbet.png", "images/help.html"):
            assert filecmp.cmp(os.path.join(art, rel), who.path(rel), shallow=False), f"{rel} not refreshed"
        assert filecmp.cmp(os.path.join(art, "art-version"), who.path("images/art-version"), shallow=False)
        # The player's count, not the seed's (whether a pass of income came before the close or not).
        assert json.loads(who.read("data/users/user.json"))[0] == 7, who.read("data/users/user.json")
        assert json.loads(who.read("data/users/purchased_apps.json")) == ["DoZize"]
        assert who.read("images/posts/7.png") == "the player's picture"
        assert who.read("data/stocks/poopsi.json") == "[[0], [0]]", "a missing data file comes back from the seed"
        assert not [n for n in os.listdir(who.folder) if n.startswith(".")], os.listdir(who.folder)


@deadline(90)
def test_art_is_copied_only_when_its_version_differs_or_a_file_is_missing(xvfb):
    with player() as who:
        play_once(xvfb, who)
        kept = art_state(who.folder)
        play_once(xvfb, who)
        assert art_state(who.folder) == kept, "the same version's art was copied again"
        # A file of the art gone: it comes back.
        os.remove(who.path("images/bear3.png"))
        play_once(xvfb, who)
        assert filecmp.cmp(share("images", "bear3.png"), who.path("images/bear3.png"), shallow=False)
        assert not [n for n in os.listdir(who.folder) if n.startswith(".")], os.listdir(who.folder)


@deadline(90)
def test_a_linked_folder_of_the_games_own_stops_the_start_untouched(xvfb):
    """images/, fonts/, images/posts/, data/users/ and data/stocks/ hold only the game's files:
    through a link the copies would overwrite, the game's sweeps delete, and the saves land in,
    files in a folder elsewhere."""
    launcher = [os.path.join(PREFIX, "bin", "quibbet-clicker")]
    cases = [  # (folder, a file of the player's in the folder it links to, named as the game's would be)
        ("images", "quibbet.png"),
        ("fonts", "porky_font.ttf"),
        ("images/posts", "654321.png"),
        ("data/users", "user.json"),
        ("data/stocks", "poopsi.json"),
    ]
    for linked, theirs in cases:
        with player() as who:
            play_once(xvfb, who)
            elsewhere = os.path.join(who.root, "elsewhere")
            shutil.move(who.path(linked), elsewhere)
            os.symlink(elsewhere, who.path(linked))
            with open(os.path.join(elsewhere, theirs), "w") as f:
                f.write("the player's own")
            before = snapshot(elsewhere)
            message = refused(who, launcher)
            assert f"{who.path(linked)} is a link, not a folder of the game's own" in message, (linked, message)
            assert snapshot(elsewhere) == before, (linked, "written or deleted through the link")
            assert os.path.islink(who.path(linked)), linked
            assert not [n for n in os.listdir(who.folder) if n.startswith(".")], (linked, os.listdir(who.folder))


# ---- a start that cannot write: a clear message, a failed status, nothing half-made ----

def unprivileged(cmd):
    """Root writes anywhere: run as nobody so that folder modes mean what they say."""
    if os.geteuid() != 0:
        return cmd
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"] + cmd


def read_only(path):
    for d, dirs, files in os.walk(path):
        for n in files:
            os.chmod(os.path.join(d, n), 0o444)
        os.chmod(d, 0o555)


def file_size_limit(limit):
    """A full disk, as far as the copies can tell: writes past `limit` bytes fail with EFBIG."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def refused(who, cmd, prefix=None, preexec_fn=None):
    """Runs the launcher expecting a refusal; returns its message."""
    with launched(cmd, who.env(None, prefix), cwd=who.root, preexec_fn=preexec_fn) as proc:
        status = finish(proc)
    assert status != 0, ("the start went on", proc.out, proc.err)
    assert proc.err.startswith("quibbet-clicker: "), proc.err
    return proc.err


@deadline(60)
def test_read_only_data_home_is_refused_cleanly(xvfb):
    launcher = [os.path.join(PREFIX, "bin", "quibbet-clicker")]
    with player() as who:  # the first start, in a data home nobody may write
        os.mkdir(who.data_home)
        read_only(who.data_home)
        message = refused(who, unprivileged(launcher))
        assert who.data_home in message and os.strerror(errno.EACCES) in message, message
        assert os.listdir(who.data_home) == [], os.listdir(who.data_home)
    with player() as who:  # a later start, in a player's folder that became read-only
        play_once(xvfb, who)
        read_only(who.data_home)
        before = snapshot(who.data_home)
        message = refused(who, unprivileged(launcher))
        assert who.folder in message and "saves" in message, message
        assert snapshot(who.data_home) == before


ERROR_BOX = "Quibbet Clicker: error"


@deadline(60)
def test_a_refused_start_shows_its_message_in_a_window(xvfb):
    """A player who started the game from the menu has no terminal: the launcher's message is
    shown in a window by the game's program too, and the start still fails."""
    launcher = [os.path.join(PREFIX, "bin", "quibbet-clicker")]
    with player() as who:
        os.mkdir(who.data_home)
        read_only(who.data_home)
        with launched(unprivileged(launcher), who.env(xvfb), cwd=who.root) as proc:
            box = window_titled(xvfb, proc, ERROR_BOX)
            assert box, ("no window", proc.poll(), proc.stderr.read())
            close_window(xvfb, box)
            status = finish(proc)
        assert status == 1, (status, proc.err)
        assert proc.err.startswith(f"quibbet-clicker: cannot create your game folder in {who.data_home}: "), proc.err
        assert os.listdir(who.data_home) == [], os.listdir(who.data_home)


@deadline(60)
def test_the_shown_message_is_only_text(xvfb):
    """Whatever the folder's name holds (quotes, a command, an option, a newline), the program
    that shows it gets the message as one argument, the very text printed, and nothing runs."""
    hostile = "-x $(touch pwned) `touch pwned2`; \"q\" 'a' %s\n--help & *"
    with private_prefix() as prefix, player(hostile) as who:
        record = os.path.join(tempfile.mkdtemp(prefix="qc-record-"), "arguments")
        os.chmod(os.path.dirname(record), 0o777)
        try:
            fake = os.path.join(prefix, "libexec", "quibbet-clicker", "quibbet-clicker")
            with open(fake, "w") as f:
                f.write(f"#!/bin/sh\nprintf '%s\\0' \"$@\" > {shlex.quote(record)}\n")
            os.chmod(fake, 0o755)
            os.mkdir(who.data_home)
            read_only(who.data_home)
            cmd = unprivileged([os.path.join(prefix, "bin", "quibbet-clicker")])
            with launched(cmd, who.env(xvfb, prefix), cwd=who.root) as proc:
                status = finish(proc)
            assert status == 1, (status, proc.err)
            assert proc.err.startswith("quibbet-clicker: ") and proc.err.endswith("\n"), proc.err
            with open(record, "rb") as f:
                shown = f.read().decode().split("\0")
            assert shown == ["--show-error", proc.err[len("quibbet-clicker: "):-1], ""], shown
            assert who.data_home in shown[1], shown
            assert sorted(os.listdir(who.root)) == sorted(["home", hostile]), os.listdir(who.root)
        finally:
            shutil.rmtree(os.path.dirname(record), ignore_errors=True)


@deadline(90)
def test_full_disk_is_refused_cleanly(xvfb):
    limit = file_size_limit(4096)  # the seed fits, the pictures do not
    with player("more/data home") as who:  # first start: even the missing data home is taken back
        launcher = [os.path.join(PREFIX, "bin", "quibbet-clicker")]
        message = refused(who, launcher, preexec_fn=limit)
        assert who.folder in message and os.strerror(errno.EFBIG) in message, message
        assert sorted(os.listdir(who.root)) == ["home"], os.listdir(who.root)


def upgrade_every_picture(prefix):
    """New art everywhere (each picture takes the next one's bytes) with its new stamp."""
    art = os.path.join(prefix, "share", "quibbet-clicker", "images")
    pictures = sorted(n for n in os.listdir(art) if n.endswith(".png"))
    old = {}
    for n in pictures:
        with open(os.path.join(art, n), "rb") as f:
            old[n] = f.read()
    for n, other in zip(pictures, pictures[1:] + pictures[:1]):
        with open(os.path.join(art, n), "wb") as f:
            f.write(old[other])
    new_version(prefix)


def art_snapshot(folder):
    return {sub: snapshot(os.path.join(folder, sub)) for sub in ("images", "fonts")}


@deadline(90)
def test_an_upgrade_whose_art_cannot_be_copied_still_starts(xvfb):
    """The copy fails on the first picture (writes past 4 KB fail with EFBIG): the game starts
    with the art the folder has, none of it half-replaced, and the player is told."""
    with private_prefix() as prefix, player() as who:
        play_once(xvfb, who, prefix)
        upgrade_every_picture(prefix)
        before = art_snapshot(who.folder)
        with launched(menu_command(prefix), who.env(xvfb, prefix), cwd=who.root,
                      preexec_fn=file_size_limit(4096)) as proc:
            close_window(xvfb, game_window(xvfb, proc))
            status = finish(proc)
        assert status == 0, (status, proc.err)
        assert "cannot refresh the game's pictures" in proc.err and os.strerror(errno.EFBIG) in proc.err, proc.err
        assert art_snapshot(who.folder) == before, "art half-replaced"
        assert not [n for n in os.listdir(who.folder) if n.startswith(".")], os.listdir(who.folder)


# Run inside a mount namespace of its own: a small file system over the data home, the prepared
# folder copied in, filled until 1 MB is left, then the launcher. The folder is copied out
# afterwards for the checks.
NEARLY_FULL = r"""
mount -t tmpfs -o size=32m qc-nearly-full "$QC_HOME" || exit 77
cp -a "$QC_PREPARED/." "$QC_HOME/" || exit 3
free=$(df -k --output=avail "$QC_HOME" | tail -n 1)
dd if=/dev/zero of="$QC_HOME/filler" bs=1024 count=$((free - 1024)) 2>/dev/null
df -k --output=avail "$QC_HOME" | tail -n 1 >"$QC_OUT/free"
"$QC_LAUNCHER"
status=$?
cp -a "$QC_HOME/quibbet-clicker" "$QC_OUT/folder" || exit 4
exit $status
"""


def window_titled(xvfb, proc, title, timeout=20):
    """A window with this title, shown while `proc` runs (the game or a message box need not be
    `proc` itself); None when `proc` ends first."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        hits = xvfb.windows(title)
        if hits:
            time.sleep(0.4)  # the first frames
            return hits[0][0]
        if proc.poll() is not None:
            return None
        time.sleep(0.1)
    raise AssertionError(f"no window {title!r}")


@deadline(120)
def test_a_nearly_full_disk_starts_the_game(xvfb):
    """With 1 MB free the game runs: the art (about 8 MB, pictures at 1x and 2x) is copied only when its version differs, and
    an upgrade's copy that does not fit leaves the old art whole and the start goes on."""
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True)
    if probe.returncode != 0:
        print(f"skip {test_a_nearly_full_disk_starts_the_game.__name__}: no mount namespace here "
              f"({probe.stderr.decode().strip()})")
        return
    cases = [  # (case, an upgrade waiting, what the start says)
        ("the same version", False, None),
        ("an upgrade that does not fit", True, "cannot refresh the game's pictures"),
    ]
    for case, upgrade, says in cases:
        with private_prefix() as prefix, player() as who:
            play_once(xvfb, who, prefix)
            if upgrade:
                upgrade_every_picture(prefix)
            before = art_snapshot(who.folder)
            prepared, out = os.path.join(who.root, "prepared"), os.path.join(who.root, "out")
            shutil.copytree(who.data_home, prepared, symlinks=True)
            os.mkdir(out)
            env = dict(who.env(xvfb, prefix), QC_HOME=who.data_home, QC_PREPARED=prepared, QC_OUT=out,
                       QC_LAUNCHER=menu_command(prefix)[0])
            with launched(["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", NEARLY_FULL],
                          env, cwd=who.root) as proc:
                game = window_titled(xvfb, proc, "Quibbet Clicker")
                if game:
                    close_window(xvfb, game)
                status = finish(proc, timeout=30)
            if status == 77:
                print(f"skip {test_a_nearly_full_disk_starts_the_game.__name__}: cannot mount a small file "
                      f"system here ({proc.err.strip()})")
                return
            with open(os.path.join(out, "free")) as f:
                assert int(f.read()) <= 1024, (case, "the disk was not nearly full")
            assert status == 0 and game, (case, status, proc.err)
            if says:
                assert says in proc.err and os.strerror(errno.ENOSPC) in proc.err, (case, proc.err)
            else:
                assert "cannot" not in proc.err, (case, proc.err)
            folder = os.path.join(out, "folder")
            assert art_snapshot(folder) == before, (case, "art changed")
            assert not [n for n in os.listdir(folder) if n.startswith(".")], (case, os.listdir(folder))


def run(cases):
    xvfb = Xvfb()
    failed = 0
    try:
        for case in cases:
            try:
                case(xvfb)
                print(f"ok   {case.__name__}", flush=True)
            except Exception as e:  # noqa: BLE001 - report every failure and go on
                failed += 1
                print(f"FAIL {case.__name__}: {type(e).__name__}: {e}", flush=True)
    finally:
        xvfb.close()
    print(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


def main():
    global PREFIX, BUILD
    if sys.argv[1] == "--installed":
        PREFIX = os.path.abspath(sys.argv[2])
        run([test_first_start_prepares_the_folder_and_saves_there])
    cmake, BUILD = sys.argv[1], os.path.abspath(sys.argv[2])
    root = world_readable(tempfile.mkdtemp(prefix="qc-install-"))
    try:
        # A prefix with a space and a quote: the launcher must find itself wherever it is put.
        PREFIX = os.path.join(root, "opt", "Quibbet's games")
        subprocess.run([cmake, "--install", BUILD, "--prefix", PREFIX], check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        for d, _, _ in os.walk(root):
            os.chmod(d, 0o755)
        run([test_install_puts_each_piece_in_its_place,
             test_first_start_prepares_the_folder_and_saves_there,
             test_upgrade_refreshes_art_and_keeps_saves,
             test_art_is_copied_only_when_its_version_differs_or_a_file_is_missing,
             test_a_linked_folder_of_the_games_own_stops_the_start_untouched,
             test_read_only_data_home_is_refused_cleanly,
             test_a_refused_start_shows_its_message_in_a_window,
             test_the_shown_message_is_only_text,
             test_full_disk_is_refused_cleanly,
             test_an_upgrade_whose_art_cannot_be_copied_still_starts,
             test_a_nearly_full_disk_starts_the_game])
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
