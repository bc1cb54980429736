# Front door: `make run` to play, `make test` to run every test, `make bench` for the benchmarks,
# `make soak` for the full save campaigns (about two hours on two cores), `make package` for the
# Debian package.
# `make run` builds the game alone and starts it through the launcher, which keeps the saves in
# the player's folder, never in the build tree: `make clean` cannot touch them.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: run test soak bench package build-play build-release build-debug deps deps-test deps-package clean

deps:
	@tools/install-deps.sh

deps-test:
	@tools/install-deps.sh --with-tests

deps-package:
	@tools/install-deps.sh --with-package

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

test: build-debug
	ctest --preset debug

# The full campaigns: 1000 kills per kind of save, 50 soak rounds under the sanitizers, and
# ten minutes of fuzzing per loader. Each prints its figures.
SOAK_ENV = SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=quarantine_size_mb=8 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
soak: build-debug
	$(SOAK_ENV) build/debug/quibbet-campaigns kill --kills 1000
	$(SOAK_ENV) build/debug/quibbet-campaigns soak --rounds 50
	tools/fuzz.sh --seconds 600

bench: build-release
	build/release/quibbet-bench $(BENCH_ARGS)

package: deps-package build-play
	@cd build/play && cpack -G DEB

clean:
	rm -rf build
