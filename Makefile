# Front door: `make run` to play, `make test` to run every test, `make bench` for the benchmarks,
# `make soak` for the full save campaigns (about two hours on two cores), `make package` for the
# Debian package, `make web` for the browser version (build/web/site/), `make serve` to play it
# on this machine.
# `make run` builds the game alone and starts it through the launcher, which keeps the saves in
# the player's folder, never in the build tree: `make clean` cannot touch them.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: run test soak bench package web serve test-web build-play build-release build-debug deps deps-test deps-package \
        deps-web clean

deps:
	@tools/install-deps.sh

deps-test:
	@tools/install-deps.sh --with-tests

deps-package:
	@tools/install-deps.sh --with-package

deps-web:
	@tools/install-deps.sh --with-web

# A player sees a short progress line; the build's own output goes to build/play.log.
build-play: deps
	@[ -x build/play/quibbet-clicker ] || echo "The first build takes about two minutes on two cores."
	@tools/quiet-build.sh play $(JOBS)

build-release: deps-test
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-debug: deps-test
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

run: build-play
	@build/play/bin/quibbet-clicker

# The browser version too: its tests (web.page) play build/web/site.
test: build-debug web
	ctest --preset debug

# The full campaigns: 1000 kills per kind of save, 50 soak rounds under the sanitizers, and
# ten minutes of fuzzing per loader. Each prints its figures.
SOAK_ENV = SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=quarantine_size_mb=8 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
soak: build-debug
	$(SOAK_ENV) build/debug/quibbet-campaigns kill --kills 1000
	$(SOAK_ENV) build/debug/quibbet-campaigns soak --rounds 50
	tools/fuzz.sh --seconds 600

# The native benchmarks, then the browser version measured beside them (bench/web/bench_page.py).
bench: build-release web
	build/release/quibbet-bench $(BENCH_ARGS)
	@cmake --build --preset web -j $(JOBS) --target bench-site
	/usr/bin/python3 bench/web/bench_page.py build/web/site build/web/bench-site build/release/quibbet-bench

package: deps-package build-play
	@cd build/play && cpack -G DEB

# The browser version: its libraries are built once into a cache outside build/
# (tools/build-web-libs.sh), then the game into build/web/site/.
web: deps-web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)
	@echo "The browser version is in build/web/site/ (make serve plays it here)."

# The browser version played in headless Chromium alone (`make test` runs it too).
test-web: deps-test web
	/usr/bin/python3 tests/web/test_page.py build/web/site
	/usr/bin/python3 tests/web/test_play.py build/web/site

SERVE_PORT ?= 8080
serve: web
	@echo "Serving build/web/site/ at http://127.0.0.1:$(SERVE_PORT)/ (Ctrl+C stops it)"
	@/usr/bin/python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1 --directory build/web/site

clean:
	rm -rf build
