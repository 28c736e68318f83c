# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build build-app run test bench lint clean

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

# Speed and memory: every program in bench/, the shell against the bare WebKit window last.
# Never part of `make test`.
bench: build
	bash scripts/bench.sh $(BUILD)

# clang-format (check only), ESLint and Prettier on the pages, clang-tidy over the compile database.
lint: configure
	bash scripts/lint.sh all $(BUILD)

clean:
	rm -rf $(BUILD)
