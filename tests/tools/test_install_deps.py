"""The dependency installer talks to a player in a line or two: the package
manager's progress goes to a log that is kept, and named, only when the
install fails. Runs the real script against fake dpkg-query/apt-get/sudo."""
import os
import stat
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "install-deps.sh")

FAKES = {
    # Every package is missing.
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    # Hundreds of progress lines, then the outcome the test asks for.
    "apt-get": "#!/bin/sh\necho \"$@\" >>\"$FAKE_APT_RECORD\"\ni=0\nwhile [ $i -lt 300 ]; do echo \"(Reading database ... $i%\"; i=$((i+1)); done\n"
               "[ \"$1\" = install ] && [ -n \"$FAKE_APT_FAIL\" ] && { echo 'E: Unable to locate package x'; exit 100; }\n"
               "exit 0\n",
    "sudo": "#!/bin/sh\nexec \"$@\"\n",
}


def run(tmp, fail, args=()):
    bindir = os.path.join(tmp, "bin")
    os.makedirs(bindir, exist_ok=True)
    for name, text in FAKES.items():
        path = os.path.join(bindir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    env = dict(os.environ, PATH=bindir + os.pathsep + os.environ["PATH"], TMPDIR=tmp,
               FAKE_APT_RECORD=os.path.join(tmp, "apt-args.txt"))
    env.pop("FAKE_APT_FAIL", None)
    if fail:
        env["FAKE_APT_FAIL"] = "1"
    return subprocess.run(["bash", SCRIPT, *args], env=env, capture_output=True, text=True, timeout=60)


def logs(tmp):
    return [n for n in os.listdir(tmp) if n.endswith(".log")]


failures = []
with tempfile.TemporaryDirectory() as tmp:
    done = run(tmp, fail=False)
    lines = (done.stdout + done.stderr).splitlines()
    if done.returncode != 0 or len(lines) > 2 or any("Reading database" in l for l in lines):
        failures.append(f"a working install printed {len(lines)} lines, status {done.returncode}: {lines[:5]}")
    if logs(tmp):
        failures.append(f"a working install left its log behind: {logs(tmp)}")

with tempfile.TemporaryDirectory() as tmp:
    done = run(tmp, fail=True)
    kept = logs(tmp)
    if done.returncode == 0:
        failures.append("a failing install ended with status 0")
    if len(kept) != 1:
        failures.append(f"a failing install kept {len(kept)} logs")
    elif os.path.join(tmp, kept[0]) not in done.stderr or "Unable to locate package" not in done.stderr:
        failures.append(f"a failing install did not show the error and name its log: {done.stderr!r}")
    elif len(done.stderr.splitlines()) > 20:
        failures.append(f"a failing install printed {len(done.stderr.splitlines())} lines")

# Each option adds its own packages to the one install, and only those.
OPTION_CASES = [
    ((), {"libsdl2-dev", "xdg-utils"}, {"emscripten", "xvfb", "file"}),
    (("--with-tests",), {"libsdl2-dev", "xvfb", "libgtest-dev"}, {"emscripten", "chromium"}),
    (("--with-package",), {"file"}, {"xvfb", "emscripten"}),
    (("--with-web",), {"libsdl2-dev", "emscripten", "binaryen", "node-acorn", "dpkg-dev", "chromium",
                       "chromium-driver", "python3-selenium"}, {"xvfb", "file"}),
    (("--with-tests", "--with-web"), {"xvfb", "emscripten", "chromium-driver"}, {"file"}),
]
for args, wanted, unwanted in OPTION_CASES:
    with tempfile.TemporaryDirectory() as tmp:
        done = run(tmp, fail=False, args=args)
        record = os.path.join(tmp, "apt-args.txt")
        lines = open(record).read().splitlines() if os.path.exists(record) else []
        installs = [l.split() for l in lines if l.startswith("install")]
        asked = set(installs[0]) if len(installs) == 1 else set()
        if done.returncode != 0 or len(installs) != 1:
            failures.append(f"{args}: status {done.returncode}, {len(installs)} installs")
        elif not wanted <= asked or asked & unwanted:
            failures.append(f"{args}: missing {sorted(wanted - asked)}, extra {sorted(asked & unwanted)}")

with tempfile.TemporaryDirectory() as tmp:
    done = run(tmp, fail=False, args=("--with-browser",))
    if done.returncode != 2 or "--with-web" not in done.stderr:
        failures.append(f"an unknown option gave status {done.returncode}: {done.stderr!r}")

for f in failures:
    print("FAIL:", f)
print("ok" if not failures else "failed")
sys.exit(1 if failures else 0)
