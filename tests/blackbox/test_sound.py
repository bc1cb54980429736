"""The real program's sound and settings: what SDL's disk driver hears after
clicks and after M, a game with no audio device at all, reduced motion on
screen, and the preferences file across starts (remembered, damaged, missing)."""
import contextlib
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import X, Game, GameFolder, deadline, play, run_tests, until  # noqa: E402

GEAR = (1162, 562)          # the settings button, bottom right of the menu
BADGE = (1142, 544)         # the muted badge on it
QUIBBET = (200, 150)
# On the settings screen:
MOTION_SWITCH = (828, 320)
VOLUME_DOWN = (802, 230)
VOLUME_STEP_5 = (950, 230)
PREFERENCES = "data/preferences.json"


def heard(path, start):
    """The output written since byte `start`, and whether any of it is not silence
    (signed samples: silence is zero bytes)."""
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read()
    return len(data), any(data)


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


@contextlib.contextmanager
def disk_audio():
    """SDL's disk driver: what the game plays goes to a file, at about real time."""
    where = tempfile.mkdtemp(prefix="qc-heard-")
    out = os.path.join(where, "heard.raw")
    try:
        yield out, {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": out}
    finally:
        shutil.rmtree(where, ignore_errors=True)


@contextlib.contextmanager
def started(xvfb, folder, extra_env=None):
    """One more start in a folder that outlives it."""
    game = Game(xvfb, folder, extra_env)
    try:
        yield game
    finally:
        game.kill()


@deadline(90)
def test_clicks_are_heard_and_m_silences_them(xvfb):
    with disk_audio() as (out, env), play(xvfb, extra_env=env) as (game, folder):
        until(lambda: size(out) > 0, 10, "the disk driver's output")
        start = size(out)
        time.sleep(0.5)
        written, loud = heard(out, start)
        assert written > 0 and not loud, "the menu alone is silent"
        for k in range(3):
            start = size(out)
            game.click(*QUIBBET, settle=0.1)
            until(lambda: heard(out, start)[1], 5, f"click {k + 1} heard")
        game.key("m")
        assert json.loads(folder.read(PREFERENCES))["sound"] is False
        time.sleep(0.4)  # what was still playing ends
        start = size(out)
        for _ in range(3):
            game.click(*QUIBBET, settle=0.2)
        time.sleep(0.5)
        written, loud = heard(out, start)
        assert written > 0 and not loud, "after M the output stays silent"
        game.key("m")
        start = size(out)
        game.click(*QUIBBET, settle=0.1)
        until(lambda: heard(out, start)[1], 5, "a click heard again after a second M")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr


@deadline(60)
def test_without_an_audio_device_the_game_plays_and_saves(xvfb):
    with play(xvfb, extra_env={"SDL_AUDIODRIVER": "no-such-audio-driver"}) as (game, folder):
        for _ in range(4):
            game.click(*QUIBBET, settle=0.1)
        game.click(*GEAR)  # the settings screen, sound controls and all
        game.click(*VOLUME_STEP_5)  # nothing to hear, nothing breaks
        game.key("Escape")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        assert folder.json("data/users/user.json")[0] >= 4.0
        lines = [line for line in game.stderr.splitlines() if "sound" in line]
        assert len(lines) == 1 and "no sound" in lines[0], game.stderr


def quibbet_area(game):
    """The quibbet's picture as raw pixels, under the count and above the pane's small counters."""
    win = game.xvfb.x.create_resource_object("window", game.wid)
    return win.get_image(0, 45, 400, 220, X.ZPixmap, 0xFFFFFFFF).data


@deadline(60)
def test_reduced_motion_shows_the_plain_frame_right_after_a_click(xvfb):
    for reduced in (True, False):
        prefs = json.dumps({"sound": True, "volume": 70, "reduced_motion": reduced})
        with play(xvfb, {PREFERENCES: prefs}) as (game, _folder):
            game.xdotool("mousemove", "--window", str(game.wid), "5", "290")
            time.sleep(0.3)
            before = quibbet_area(game)
            game.click(*QUIBBET, settle=0)
            # "+1" floats for 0.6 s and the squash lasts 0.15 s: look at once, several times.
            samples = []
            end = time.monotonic() + 0.35
            while time.monotonic() < end:
                samples.append(quibbet_area(game))
            changed = sum(s != before for s in samples)
            if reduced:
                assert changed == 0, f"{changed} of {len(samples)} frames showed an effect"
            else:
                assert changed > 0, "the effect was not caught: the check itself is blind"


def choices(saved):
    """The settings' members of the preferences file (the window's sit beside them)."""
    return {k: v for k, v in saved.items() if k != "window"}


@deadline(120)
def test_preferences_remembered_damaged_and_missing(xvfb):
    # Remembered: set on the settings screen and with M, then found again.
    with play(xvfb) as (game, folder):
        game.click(*GEAR)
        game.click(*MOTION_SWITCH)
        game.click(*VOLUME_DOWN)
        game.key("Escape")
        game.key("m")
        assert game.pixel(*BADGE)[0] > 150 and game.pixel(*BADGE)[1] < 80, "the muted badge on the gear"
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        saved = folder.json(PREFERENCES)
        assert choices(saved) == {"sound": False, "volume": 60, "reduced_motion": True}, saved
        with started(xvfb, folder) as again:
            assert again.pixel(*BADGE)[0] > 150, "still muted after a new start"
            again.close_window()
            assert again.wait_exit() == 0, again.stderr
            assert "preferences" not in again.stderr, again.stderr
        assert folder.json(PREFERENCES) == saved

    # Damaged: named on stderr, defaults, kept aside at the first change.
    with play(xvfb, {PREFERENCES: "{oops"}) as (game, folder):
        game.key("m")
        game.close_window()
        assert game.wait_exit() == 0, game.stderr
        said = [line for line in game.stderr.splitlines() if PREFERENCES in line]
        assert said and "not valid JSON" in said[0] and "defaults" in said[0], game.stderr
        aside = [n for n in os.listdir(os.path.join(folder.path, "data")) if n.startswith("preferences.json.damaged-")]
        assert len(aside) == 1, aside
        assert folder.read("data/" + aside[0]) == "{oops"
        assert choices(folder.json(PREFERENCES)) == {"sound": False, "volume": 70, "reduced_motion": False}

    # Missing: named on stderr, defaults, written at the first change.
    folder = GameFolder()
    try:
        os.remove(os.path.join(folder.path, PREFERENCES))
        with started(xvfb, folder) as game:
            assert not os.path.exists(os.path.join(folder.path, PREFERENCES)), "reading writes nothing"
            game.key("m")
            game.close_window()
            assert game.wait_exit() == 0, game.stderr
            assert f"{PREFERENCES}: missing" in game.stderr, game.stderr
        assert choices(folder.json(PREFERENCES)) == {"sound": False, "volume": 70, "reduced_motion": False}
    finally:
        folder.remove()


if __name__ == "__main__":
    run_tests(globals())
