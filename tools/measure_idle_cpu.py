#!/usr/bin/python3
"""CPU time the real game uses while it sits on its menu, under Xvfb.
usage: measure_idle_cpu.py PROGRAM STAGED_ASSETS [SECONDS [SCREEN]]
Prints the CPU time (user + system, from /proc/PID/stat) over SECONDS (10),
on a screen of SCREEN pixels (1280x720; 3840x2160 gives the game a 2x window)."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
from harness import Game, GameFolder, Xvfb  # noqa: E402

seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
screen = sys.argv[4] if len(sys.argv) > 4 else "1280x720"
ticks = os.sysconf("SC_CLK_TCK")


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


xvfb = Xvfb(screen)
folder = GameFolder({})
game = Game(xvfb, folder, wait_window=screen == "1280x720")
if not game.wid:
    game.wid = game.find_window("Quibbet Clicker")
    time.sleep(2.0)
try:
    time.sleep(1.0)
    c0, t0 = cpu(game.proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu(game.proc.pid), time.monotonic()
    print(f"idle on the menu: {c1 - c0:.2f} s CPU over {t1 - t0:.1f} s ({100 * (c1 - c0) / (t1 - t0):.1f}%)")
finally:
    game.kill()
    folder.remove()
    xvfb.close()
