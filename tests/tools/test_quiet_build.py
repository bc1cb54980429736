"""The quiet build (tools/quiet-build.sh) on a tiny project of its own: its progress line
shows on a terminal however it is started (under make, with MAKEFLAGS of the player's own),
a line at each quarter elsewhere, and only the compiler's warnings are counted.

usage: test_quiet_build.py"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "quiet-build.sh")
DEADLINE_S = 120

PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "tiny", "binaryDir": "${sourceDir}/build/tiny",
                        "generator": "Unix Makefiles"}],
  "buildPresets": [{"name": "tiny", "configurePreset": "tiny"}]
}
"""
LISTS = """cmake_minimum_required(VERSION 3.25)
project(tiny C)
add_executable(tiny main.c quiet.c warns.c)
target_compile_options(tiny PRIVATE -Wall)
"""
SOURCES = {
    "main.c": "int quiet(void);\nint warns(void);\nint main(void) { return quiet() + warns(); }\n",
    "quiet.c": "int quiet(void) { return 0; }\n",
    # One warning, so that the count is seen to count.
    "warns.c": "int warns(void) { int unused; return 0; }\n",
}
MAKEFILE = ".PHONY: game\ngame:\n\t@tools/quiet-build.sh tiny 2\n"

# (what, how it runs, its environment, what the output must hold, what it must not)
CASES = [
    ("make on a terminal", "pty-make", {}, ["Building the game: 100%", "Building the game: done."],
     ["Building the game..."]),
    ("make -j3 on a terminal", "pty-make", {"MAKEFLAGS": "-j3"}, ["Building the game: 100%", "Building the game: done."],
     ["Building the game..."]),
    ("make -s -j3 VERBOSE=1 on a terminal", "pty-make", {"MAKEFLAGS": "-s -j3 VERBOSE=1"}, ["Building the game: done."], []),
    ("straight on a terminal", "pty", {}, ["Building the game: done."], []),
    ("colours forced on a terminal", "pty-make", {"CLICOLOR_FORCE": "1"}, ["Building the game: done."], []),
    ("make into a pipe", "pipe-make", {"MAKEFLAGS": "-j3"}, ["Building the game...", "  100%"], ["\r"]),
]
WARNED = "the compiler warned 1 times"


def make_project(root):
    os.makedirs(os.path.join(root, "tools"))
    shutil.copy(TOOL, os.path.join(root, "tools", "quiet-build.sh"))
    for name, text in [("CMakePresets.json", PRESETS), ("CMakeLists.txt", LISTS), ("Makefile", MAKEFILE),
                       *SOURCES.items()]:
        with open(os.path.join(root, name), "w") as f:
            f.write(text)


def run_on_terminal(argv, cwd, env):
    """Runs argv with a pseudo-terminal as its stdout and stderr; returns (status, output)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    out = b""
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal's other end is closed once the build is over
            break
        if not chunk:
            break
        out += chunk
    else:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), out.decode(errors="replace")


def case_env(extra_env):
    """This process's environment without what an outer make (make test) passes down, and the case's own."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("MAKE") and k != "MFLAGS"}
    env["TERM"] = "xterm-256color"
    env.pop("CLICOLOR_FORCE", None)
    env.pop("COLOR", None)
    env.update(extra_env)
    return env


def run_case(root, how, extra_env):
    shutil.rmtree(os.path.join(root, "build"), ignore_errors=True)
    env = case_env(extra_env)
    argv = ["make"] if how.endswith("make") else ["tools/quiet-build.sh", "tiny", "2"]
    if how.startswith("pty"):
        return run_on_terminal(argv, root, env)
    r = subprocess.run(argv, cwd=root, env=env, capture_output=True, text=True, timeout=DEADLINE_S)
    return r.returncode, r.stdout + r.stderr


def main():
    failed = 0
    with tempfile.TemporaryDirectory(prefix="qc-quiet-build-") as root:
        make_project(root)
        for what, how, extra_env, wanted, unwanted in CASES:
            status, out = run_case(root, how, extra_env)
            said = [w for w in wanted + [WARNED] if w not in out]
            extra = [u for u in unwanted if u in out]
            if status != 0 or said or extra or out.count("warned") != 1:
                failed += 1
                print(f"FAIL {what}: status {status}, missing {said}, unwanted {extra}, said {out!r}")
        # An up-to-date build prints nothing, on a terminal too.
        status, out = run_on_terminal(["make"], root, case_env({"MAKEFLAGS": "-j3"}))
        if status != 0 or out.strip():
            failed += 1
            print(f"FAIL an up-to-date build: status {status}, said {out!r}")
    print(f"{len(CASES) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


sys.exit(main())
