#!/usr/bin/python3
"""Start-up to the first shown frame, and resident memory, of the real game
under Xvfb.  usage: measure-startup.py PROGRAM STAGED_ASSETS [RUNS]"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "blackbox"))
import harness  # noqa: E402
from harness import GameFolder, Xvfb  # noqa: E402

runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
xvfb = Xvfb()
times, rss = [], []
for _ in range(runs):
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
    times.append((time.monotonic() - start) * 1000)
    time.sleep(1.0)
    with open(f"/proc/{proc.pid}/status") as f:
        rss.append(next(int(l.split()[1]) for l in f if l.startswith("VmRSS")) / 1024)
    proc.kill()
    proc.wait()
    folder.remove()
xvfb.close()
print(f"first frame: median {statistics.median(times):.0f} ms, max {max(times):.0f} ms over {runs} runs")
print(f"resident memory after 1 s: median {statistics.median(rss):.1f} MB, max {max(rss):.1f} MB")
