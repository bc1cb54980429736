#!/usr/bin/python3
"""Start-up to the first shown frame, and resident memory, of the real game
under Xvfb.  usage: measure-startup.py [--screen WxH] PROGRAM STAGED_ASSETS [RUNS [PROGRAM2 STAGED_ASSETS2 ...]]
With several builds, their starts alternate on the one screen, so that each
sees the same load; the figures are printed per build. The screen is
1280x720 unless given: the game opens at 0.75x there, at 1x on 1920x1080 and
at 2x on 3840x2160."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
import harness  # noqa: E402
from harness import GameFolder, Xvfb  # noqa: E402

args = sys.argv[1:]
screen = "1280x720"
if args[:1] == ["--screen"]:
    screen, args = args[1], args[2:]
sys.argv[1:] = args
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
builds = [(sys.argv[1], sys.argv[2])] + [(sys.argv[k], sys.argv[k + 1]) for k in range(4, len(sys.argv) - 1, 2)]
xvfb = Xvfb(screen)
times = {b: [] for b in builds}
rss = {b: [] for b in builds}
for _ in range(runs):
    for build in builds:
        harness.PROGRAM, harness.ASSETS = os.path.abspath(build[0]), os.path.abspath(build[1])
        harness.SEED = os.path.join(harness.ASSETS, "seed")
        folder = GameFolder()
        start = time.monotonic()
        proc = subprocess.Popen([harness.PROGRAM], cwd=folder.path, env=xvfb.env)
        wid = None
        while True:
            if wid is None:
                hits = xvfb.windows(harness.TITLE, proc.pid)
                wid = hits[0][0] if hits else None
            if wid is not None:
                win = xvfb.x.create_resource_object("window", wid)
                try:
                    b, g, r_, _a = win.get_image(399, 5, 1, 1, 2, 0xFFFFFFFF).data[:4]
                    if (r_, g, b) == (255, 248, 247):
                        break
                except Exception:  # noqa: BLE001 - the window may not be mapped yet
                    pass
        times[build].append((time.monotonic() - start) * 1000)
        time.sleep(1.0)
        with open(f"/proc/{proc.pid}/status") as f:
            rss[build].append(next(int(l.split()[1]) for l in f if l.startswith("VmRSS")) / 1024)
        proc.kill()
        proc.wait()
        folder.remove()
xvfb.close()
print(f"screen {screen}")
for build in builds:
    if len(builds) > 1:
        print(build[0])
    print(f"first frame: median {statistics.median(times[build]):.0f} ms, max {max(times[build]):.0f} ms over {runs} runs")
    print(f"resident memory after 1 s: median {statistics.median(rss[build]):.1f} MB, max {max(rss[build]):.1f} MB")
