# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

FUZZ_SECONDS ?= 60

.PHONY: all deps configure build build-app run test bench fuzz lint clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Running needs the shell (with its pages built in) and the stand-in daemon, not every test and
# benchmark.
build-app: configure
	cmake --build $(BUILD) -j$(JOBS) --target morvessa fake-daemon

run: build-app
	bash scripts/run.sh $(BUILD)

test: build
	bash scripts/test.sh $(BUILD)

# Speed and memory figures (never part of `make test`); BENCH=<text> runs only the matching ones.
bench: build
	bash scripts/bench.sh $(BUILD) $(BENCH)

# Each fuzz target for FUZZ_SECONDS, built with clang and sanitizers in build-fuzz/ (installs the
# fuzzing compiler when missing); fails on any crash, leak, time-out or out-of-memory.
fuzz:
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# clang-format (check only), ESLint and Prettier on the pages, clang-tidy over the compile database.
lint: configure
	bash scripts/lint.sh all $(BUILD)

clean:
	rm -rf $(BUILD)
