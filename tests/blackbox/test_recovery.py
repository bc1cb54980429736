"""The real program keeping its saves: one game per folder, and the way back
from a damaged save through the real message box."""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import PROGRAM, GameFolder, deadline, play, run_tests, send_close, stats  # noqa: E402
from Xlib import X, Xatom  # noqa: E402

DAMAGED_BOX = "Quibbet Clicker: a save file is damaged"
ERROR_BOX = "Quibbet Clicker: error"


def folder_state(path):
    """Every file under data/ with its size and change time: what a start may
    not touch. The lock file is left out: the first start creates it, empty,
    and no start changes it after."""
    out = []
    for base, dirs, files in os.walk(os.path.join(path, "data")):
        for n in sorted(dirs + files):
            if n == ".lock" and base == os.path.join(path, "data"):
                continue
            p = os.path.join(base, n)
            st = os.lstat(p)
            out.append(f"{os.path.relpath(p, path)} {st.st_size} {st.st_mtime_ns}")
    return sorted(out)


def start(xvfb, folder, dummy=False):
    """The program in its own session: a message box is a child process of it,
    and the whole group is ended with it."""
    env = dict(xvfb.env, SDL_VIDEODRIVER="dummy") if dummy else dict(xvfb.env)
    return subprocess.Popen([PROGRAM], cwd=folder.path, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)


def end(proc, timeout=15):
    """Waits for the end; a process still there then is ended with its group."""
    try:
        _out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise AssertionError("the game did not end")
    return proc.returncode, err


def clear_away(proc, folder):
    """After a case, however it ended: its game (and any box) gone, its folder too."""
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
    folder.remove()


def find_box(xvfb, title, timeout=15):
    """A viewable top-level window whose _NET_WM_NAME is `title` (read with
    Xlib: under a UTF-8 locale xdotool cannot match SDL's message box)."""
    d = xvfb.x
    net_wm_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    end_at = time.monotonic() + timeout
    while time.monotonic() < end_at:
        try:
            for w in d.screen().root.query_tree().children:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                prop = w.get_full_property(net_wm_name, utf8) or w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
                name = prop.value if prop else b""
                if isinstance(name, bytes):
                    name = name.decode("utf-8", "replace")
                if name == title:
                    return w
        except Exception:  # noqa: BLE001 - windows come and go while we look
            pass
        time.sleep(0.1)
    raise AssertionError(f"no window {title!r}")


def buttons(xvfb, window):
    """The centres of a message box's buttons, left to right, in screen
    coordinates: the runs off the background colour in the middle of the
    lowest band where something is drawn."""
    g = window.get_geometry()
    raw = xvfb.x.screen().root.get_image(g.x, g.y, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data

    def px(x, y):
        return tuple(raw[(y * g.width + x) * 4:(y * g.width + x) * 4 + 3])

    def runs(y):
        bg, out, x = px(2, y), [], 0
        while x < g.width:
            if px(x, y) == bg:
                x += 1
                continue
            start = x
            gap = 0
            while x < g.width and gap < 6:
                gap = gap + 1 if px(x, y) == bg else 0
                x += 1
            out.append((start, x - gap))
        return [r for r in out if r[1] - r[0] > 40]

    band = [y for y in range(g.height - 1, g.height // 2, -1) if runs(y)]
    assert band, "no buttons found in the message box"
    lowest = [band[0]]
    for y in band[1:]:
        if y != lowest[-1] - 1:
            break
        lowest.append(y)
    y = (lowest[0] + lowest[-1]) // 2
    return [(g.x + (a + b) // 2, g.y + y) for a, b in runs(y)]


def close(xvfb, window):
    send_close(xvfb, window.id)


def click_at(xvfb, x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=xvfb.env, check=True)


def test_a_second_game_in_the_same_folder_is_refused_untouched(xvfb):
    with play(xvfb, {"data/users/user.json": stats(quibbets=3)}) as (game, folder):
        before = folder_state(folder.path)
        # Without a display: stderr and the failure status.
        status, err = end(start(xvfb, folder, dummy=True))
        assert status == 1, (status, err)
        assert "already running in this folder" in err, err
        assert folder_state(folder.path) == before
        # With one: the message box too; closing it ends the second game.
        second = start(xvfb, folder)
        close(xvfb, find_box(xvfb, ERROR_BOX))
        status, err = end(second)
        assert status == 1 and "already running in this folder" in err, (status, err)
        assert folder_state(folder.path) == before
        # The first game dies without a word: the kernel drops its lock.
        game.proc.kill()
        game.proc.communicate()
        third = start(xvfb, folder)
        try:
            window = find_box(xvfb, "Quibbet Clicker")
            time.sleep(0.4)
            close(xvfb, window)
            status, err = end(third)
            assert status == 0, (status, err)
        finally:
            if third.poll() is None:
                os.killpg(third.pid, signal.SIGKILL)
                third.communicate()


def test_a_lock_that_is_not_a_plain_file_stops_the_start_untouched(xvfb):
    """A lock through a link, or on a folder, keeps no second game out: the
    start is refused, naming data/.lock and what it is, touching nothing."""
    cases = [
        ("a link to a file outside", lambda lock, outside: (open(outside, "w").close(), os.symlink(outside, lock)),
         "is a link, not a plain file"),
        ("a link to /dev/zero", lambda lock, outside: os.symlink("/dev/zero", lock), "is a link, not a plain file"),
        ("a dangling link", lambda lock, outside: os.symlink(outside, lock), "is a link, not a plain file"),
        ("a folder", lambda lock, outside: os.mkdir(lock), "is a folder, not a plain file"),
    ]
    for name, make, says in cases:
        folder = GameFolder()
        try:
            lock = os.path.join(folder.path, "data/.lock")
            outside = os.path.join(folder.base, "outside")
            os.remove(lock)
            make(lock, outside)
            def state():
                st = os.lstat(lock)
                target = os.readlink(lock) if os.path.islink(lock) else None
                return folder_state(folder.path), st.st_mode, st.st_mtime_ns, target, sorted(os.listdir(folder.base))
            before = state()
            status, err = end(start(xvfb, folder, dummy=True))
            assert status == 1, (name, status, err)
            assert f"data/.lock {says}" in err, (name, err)
            assert state() == before, name
        finally:
            folder.remove()


def damaged_folder():
    good = stats(quibbets=55)
    folder = GameFolder({"data/users/user.json": '[0, 1, 2, "thr', "data/users/user.json.bak": good})
    return folder, good


def press_button(xvfb, index, by_key=False):
    """Clicks one of the damaged-save box's two buttons: 0 restores (or,
    without a usable last good copy, starts the file afresh), 1 quits. By
    key: Enter for the first, Escape for the last, as a player without a
    mouse chooses."""
    box = find_box(xvfb, DAMAGED_BOX)
    time.sleep(0.3)
    found = buttons(xvfb, box)
    assert len(found) == 2, found
    if by_key:
        key = "Return" if index == 0 else "Escape"
        # As the player types: to the box with the keyboard focus, not a sent
        # event (two commands: chained, xdotool would send the key to the window).
        subprocess.run(["xdotool", "windowfocus", str(box.id)], env=xvfb.env, check=True)
        subprocess.run(["xdotool", "key", key], env=xvfb.env, check=True)
    else:
        click_at(xvfb, *found[index])


@deadline(120)
def test_restore_the_last_good_copy_by_its_button_or_enter(xvfb):
    for by_key in (False, True):
        restore_the_last_good_copy(xvfb, by_key)


def restore_the_last_good_copy(xvfb, by_key):
    folder, good = damaged_folder()
    proc = start(xvfb, folder)
    try:
        press_button(xvfb, 0, by_key)
        game = find_box(xvfb, "Quibbet Clicker")
        time.sleep(0.4)
        close(xvfb, game)
        status, err = end(proc)
        assert status == 0, (status, err)
        assert "restored its last good copy" in err, err
        kept = [n for n in os.listdir(os.path.join(folder.path, "data/users")) if ".damaged-" in n]
        assert len(kept) == 1, kept
        assert folder.read("data/users/" + kept[0]) == '[0, 1, 2, "thr'
        assert folder.json("data/users/user.json")[0] >= 55, folder.read("data/users/user.json")
    finally:
        clear_away(proc, folder)


@deadline(120)
def test_quit_leaves_every_file_as_it_was(xvfb):
    # Closing the box is no choice: it quits as its button does, with no second box.
    for how in ("press Quit", "press Escape", "close the box"):
        folder, _good = damaged_folder()
        before = folder_state(folder.path)
        proc = start(xvfb, folder)
        try:
            if how.startswith("press"):
                press_button(xvfb, 1, by_key=how == "press Escape")
            else:
                close(xvfb, find_box(xvfb, DAMAGED_BOX))
            status, err = end(proc)
            assert status == 1, (how, status, err)
            assert "data/users/user.json" in err, (how, err)
            assert folder_state(folder.path) == before, how
        finally:
            clear_away(proc, folder)


@deadline(120)
def test_start_afresh_by_its_button_without_a_usable_copy(xvfb):
    torn = '[0, 1, 2, "thr'
    # What lies beside the damaged statistics: no last good copy, or one that would not load.
    cases = {
        "no last good copy": {},
        "a last good copy damaged too": {"data/users/user.json.bak": '{"not": "a list"}'},
    }
    for what, beside in cases.items():
        folder = GameFolder({"data/users/user.json": torn, **beside})
        others = ["data/keywords.json"] + [f"data/stocks/{s}.json" for s in ("pingles", "poopsi", "abibos", "crapple")]
        before = {rel: folder.read(rel) for rel in others}
        proc = start(xvfb, folder)
        try:
            press_button(xvfb, 0)
            game = find_box(xvfb, "Quibbet Clicker")
            time.sleep(0.4)
            close(xvfb, game)
            status, err = end(proc)
            assert status == 0, (what, status, err)
            assert "data/users/user.json: started afresh; the damaged file is kept as" in err, (what, err)
            kept = [n for n in os.listdir(os.path.join(folder.path, "data/users")) if ".damaged-" in n]
            assert len(kept) == 1, (what, kept)
            assert folder.read("data/users/" + kept[0]) == torn, what
            saved = folder.json("data/users/user.json")
            assert len(saved) == 19 and saved[0] == 0 and saved[8] == 0, (what, saved)
            assert {rel: folder.read(rel) for rel in others} == before, what
        finally:
            clear_away(proc, folder)


if __name__ == "__main__":
    run_tests(globals())
