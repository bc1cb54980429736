"""The sound synthesiser: the shipped list renders the same bytes on every
run (and what the build staged), and a faulty list stops the build with the
file, the line and the fault.

usage: test_make_sounds.py TOOL LIST STAGED_SOUNDS"""
import filecmp
import os
import subprocess
import sys
import tempfile

TOOL, LIST, STAGED = sys.argv[1:4]

# (what, list text, part of the message)
FAULTS = [
    ("an unknown wave", "sound a\nvoice saw at=0 len=0.1 freq=A4 vol=0.2\n", "list:2: unknown wave 'saw'"),
    ("a voice before any sound", "voice sine at=0 len=0.1 freq=A4 vol=0.2\n", "list:1: a voice before any sound"),
    ("a voice without its length", "sound a\nvoice sine at=0 freq=A4 vol=0.2\n", "list:2: a voice needs len, freq and vol"),
    ("a note that is not one", "# notes\nsound a\nvoice sine len=0.1 freq=H4 vol=0.2\n", "list:3: 'H4' is not a note"),
    ("a negative length", "sound a\nvoice sine len=-1 freq=A4 vol=0.2\n", "list:2: len=-1 is not a number of 0 or more"),
    ("an unknown setting", "sound a\nvoice sine len=0.1 freq=A4 vol=0.2 pan=1\n", "list:2: unknown setting 'pan'"),
    ("a name with capitals", "sound Click\n", "list:1: 'Click' is not a name"),
    ("a sound without a voice", "sound a\nsound b\nvoice sine len=0.1 freq=A4 vol=0.2\n", "sound a has no voice"),
    ("voices that clip", "sound a\nvoice sine len=0.1 freq=A4 vol=0.7\nvoice sine len=0.1 freq=A4 vol=0.7\n",
     "sound a peaks at"),
]


def main():
    failed = 0
    with tempfile.TemporaryDirectory(prefix="qc-sounds-") as tmp:
        runs = []
        for k in range(2):
            out = os.path.join(tmp, f"run{k}")
            os.mkdir(out)
            subprocess.run([TOOL, LIST, out], check=True, timeout=60)
            runs.append(out)
        names = sorted(os.listdir(runs[0]))
        same = filecmp.cmpfiles(runs[0], runs[1], names, shallow=False)[0]
        staged = filecmp.cmpfiles(runs[0], STAGED, names, shallow=False)[0]
        if not names or same != names or staged != names or sorted(os.listdir(STAGED)) != names:
            failed += 1
            print(f"FAIL the shipped list does not render the same files each time: {names} {same} {staged}")
        for what, text, expected in FAULTS:
            path = os.path.join(tmp, "list")
            with open(path, "w") as f:
                f.write(text)
            out = os.path.join(tmp, "faulty")
            os.makedirs(out, exist_ok=True)
            r = subprocess.run([TOOL, path, out], capture_output=True, text=True, timeout=60)
            if r.returncode != 1 or expected not in r.stderr:
                failed += 1
                print(f"FAIL {what}: status {r.returncode}, said {r.stderr!r}")
    print(f"{len(FAULTS) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


sys.exit(main())
