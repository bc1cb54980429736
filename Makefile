# Front door: `make run` to play, `make test` to run every test, `make bench` for the benchmarks.
# Saves live in the player's folder, never in the build tree: `make clean` cannot touch them.
PLAYER_DIR ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/quibbet-clicker
JOBS ?= $(shell nproc)

.PHONY: run test bench build-release build-debug deps deps-test clean

deps:
	@tools/install-deps.sh

deps-test:
	@tools/install-deps.sh --with-tests

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps-test
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

run: build-release
	tools/prepare-player-folder.sh "$(PLAYER_DIR)" build/release/assets
	cd "$(PLAYER_DIR)" && exec "$(CURDIR)/build/release/quibbet-clicker"

test: build-debug
	ctest --preset debug

bench: build-release
	build/release/quibbet-bench $(BENCH_ARGS)

clean:
	rm -rf build
