"""The browser's library builder against a fake toolchain and package manager: a failed build
leaves no prefix that a later run could take as done, a whole one is reused by the next run
without building again, and other source versions get a prefix of their own. Its deb-src list
is its own, made from the machine's deb entries."""
import os
import stat
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "build-web-libs.sh")
SOURCES = ["libsdl2", "libsdl2-image", "libsdl2-ttf", "libsdl2-mixer", "libsdl2-gfx", "freetype", "zlib"]

FAKES = {
    # `source --print-uris NAME...` lists each source's .dsc at $FAKE_VERSION; the rest succeeds.
    "apt-get": """#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
case " $* " in
  *" --print-uris "*)
    for a in "$@"; do
      case $a in -*|source|*=*|*/*) ;; *) echo "'http://archive/${a}_$FAKE_VERSION.dsc' ${a}_$FAKE_VERSION.dsc 1 SHA256:0" ;; esac
    done ;;
esac
exit 0
""",
    # Unpacks nothing but the headers the script copies.
    "dpkg-source": """#!/bin/sh
dir=$4
mkdir -p "$dir" && cd "$dir" && touch zlib.h zconf.h SDL2_framerate.h SDL2_gfxPrimitives.h SDL2_imageFilter.h SDL2_rotozoom.h
""",
    "emcc": """#!/bin/sh
case "$*" in *"$FAKE_FAIL"*) [ -n "$FAKE_FAIL" ] && exit 1 ;; esac
while [ $# -gt 0 ]; do [ "$1" = -o ] && touch "$2"; shift; done
""",
    "emar": "#!/bin/sh\ntouch \"$2\"\n",
    "emcmake": "#!/bin/sh\nexec \"$@\"\n",
    # A configure is a build: logged, and failed for the source named in $FAKE_FAIL.
    "cmake": """#!/bin/sh
case "$*" in *"/$FAKE_FAIL "*|*"/$FAKE_FAIL") [ -n "$FAKE_FAIL" ] && exit 1 ;; esac
[ "$1" = -S ] && echo "build $2" >>"$FAKE_LOG"
exit 0
""",
}


def toolchain(tmp):
    bindir = os.path.join(tmp, "bin")
    os.makedirs(bindir)
    for name, text in FAKES.items():
        path = os.path.join(bindir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    return bindir


def run(tmp, version="1.0-1", fail=""):
    env = dict(os.environ, PATH=os.path.join(tmp, "bin") + os.pathsep + os.environ["PATH"],
               QC_WEB_LIBS_CACHE=os.path.join(tmp, "cache"), FAKE_LOG=os.path.join(tmp, "log"),
               FAKE_VERSION=version, FAKE_FAIL=fail)
    return subprocess.run(["bash", SCRIPT], env=env, capture_output=True, text=True, timeout=120)


def builds(tmp):
    path = os.path.join(tmp, "log")
    return sum(1 for l in open(path) if l.startswith("build ")) if os.path.exists(path) else 0


def prefixes(tmp):
    cache = os.path.join(tmp, "cache")
    return sorted(n for n in os.listdir(cache) if n not in ("apt", "downloads", "build.log", ".lock"))


failures = []
with tempfile.TemporaryDirectory() as tmp:
    toolchain(tmp)
    broken = run(tmp, fail="libsdl2-ttf")
    if broken.returncode == 0 or broken.stdout.strip():
        failures.append(f"a failed build ended with status {broken.returncode} and printed {broken.stdout!r}")
    if "libsdl2-ttf" not in broken.stderr:
        failures.append(f"a failed build did not name the library: {broken.stderr!r}")
    if prefixes(tmp):
        failures.append(f"a failed build left {prefixes(tmp)} in the cache")

    first = run(tmp)
    prefix = first.stdout.strip()
    if first.returncode != 0 or not os.path.isfile(os.path.join(prefix, ".complete")):
        failures.append(f"a whole build gave status {first.returncode}, prefix {prefix!r}: {first.stderr[-300:]!r}")
    else:
        versions = open(os.path.join(prefix, "versions.txt")).read().split()
        if versions != sorted(f"{s}_1.0-1.dsc" for s in SOURCES):
            failures.append(f"the prefix lists the versions {versions}")
        for lib in ("libz.a", "libSDL2_gfx.a"):
            if not os.path.exists(os.path.join(prefix, "lib", lib)):
                failures.append(f"the prefix lacks lib/{lib}")
    built = builds(tmp)

    again = run(tmp)
    if again.returncode != 0 or again.stdout.strip() != prefix or builds(tmp) != built:
        failures.append(f"a second run built again ({builds(tmp) - built} builds) or named {again.stdout!r}")

    newer = run(tmp, version="1.0-2")
    if newer.returncode != 0 or newer.stdout.strip() in ("", prefix) or len(prefixes(tmp)) != 2:
        failures.append(f"other versions did not get a prefix of their own: {newer.stdout!r}, {prefixes(tmp)}")

    own = os.path.join(tmp, "cache", "apt", "sources", "deb-src.sources")
    text = open(own).read() if os.path.exists(own) else ""
    if "Types: deb-src" not in text or "URIs:" not in text or "Types: deb\n" in text:
        failures.append(f"the deb-src list of our own reads {text!r}")
    calls = open(os.path.join(tmp, "log")).read()
    if "Dir::Etc::SourceList=/dev/null" not in calls or f"Dir::Etc::SourceParts={os.path.join(tmp, 'cache')}" not in calls:
        failures.append("apt-get was not pointed at our own list alone")

for f in failures:
    print("FAIL:", f)
print("ok" if not failures else "failed")
sys.exit(1 if failures else 0)
