#!/usr/bin/python3
"""CPU time the real game uses while it sits on its menu, under Xvfb.
usage: measure_idle_cpu.py PROGRAM STAGED_ASSETS [SECONDS [SCREEN [WHERE [fullscreen]]]]
Prints the CPU time (user + system, from /proc/PID/stat) over SECONDS (10),
on a screen of SCREEN pixels (1280x720; 3840x2160 gives the game a 2x window),
on the menu or, with WHERE, the round end's text screen ("round-end") or the
victory screen ("victory"); "fullscreen" makes the window fill the screen."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb, stats  # noqa: E402

seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
screen = sys.argv[4] if len(sys.argv) > 4 else "1280x720"
where = sys.argv[5] if len(sys.argv) > 5 else "menu"
fullscreen = len(sys.argv) > 6 and sys.argv[6] == "fullscreen"
BEAR = (200, 450)  # a frame point: the last feeding of a round ends it
ticks = os.sysconf("SC_CLK_TCK")


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


xvfb = Xvfb(screen)
last_feeding = stats(quibbets=20000, fed=109, level=10, bear_feed_cost=18992,
                     golden_quibbets=4 if where == "victory" else 0)
folder = GameFolder({} if where == "menu" else {"data/users/user.json": last_feeding})
game = Game(xvfb, folder, wait_window=screen == "1280x720")
if not game.wid:
    game.wid = game.find_window("Quibbet Clicker")
    time.sleep(2.0)
try:
    if fullscreen:
        # Its first frame reads the 4x rasters: a one-off, not what idling costs.
        game.key("alt+Return", settle=5.0)
    if where != "menu":
        w, h = game.geometry()
        scale = min(w / 1200, h / 600)
        game.click(int((w - 1200 * scale) / 2 + BEAR[0] * scale), int((h - 600 * scale) / 2 + BEAR[1] * scale))
        time.sleep(3.0)  # past the victory's burst
    print(f"window {game.geometry()[0]}x{game.geometry()[1]} on {screen}")
    time.sleep(1.0)
    c0, t0 = cpu(game.proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu(game.proc.pid), time.monotonic()
    print(f"idle on the {where}: {c1 - c0:.2f} s CPU over {t1 - t0:.1f} s ({100 * (c1 - c0) / (t1 - t0):.1f}%)")
finally:
    game.kill()
    folder.remove()
    xvfb.close()
