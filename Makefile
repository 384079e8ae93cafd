# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# `make install` puts the programs under $(DESTDIR)$(PREFIX).
PREFIX     ?= /usr/local
DESTDIR    ?=
# Arguments for `make run`, e.g. make run ARGS='+12 notes.txt'.
ARGS       ?=

.PHONY: all setup configure build run install package test test-unit test-asan clean format fuzz-build fuzz soak

all: build

setup:
	@scripts/setup.sh build

# The programs alone: no tests, benchmarks or their libraries.
configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMEK_TESTS=OFF $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/tolmek $(ARGS)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package of both programs, $(BUILD)/tolmek_VERSION_ARCH.deb.
package: configure
	@scripts/setup.sh package
	@cmake --build $(BUILD) -j $(JOBS) --target package

test-unit:
	@scripts/setup.sh test
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLMEK_TESTS=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	@scripts/setup.sh test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLMEK_SANITIZE=ON -DTOLMEK_SKIP=bench $(CMAKE_ARGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE nosan

test: test-unit test-asan

# Fuzzing: the libFuzzer targets of tests/fuzz in a clang tree of their own,
# each run for FUZZ_SECONDS (FUZZ_JOBS processes each); what they find goes
# to $(FUZZ_BUILD)/fuzz-work/<target>.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_JOBS    ?= 1

fuzz-build:
	@scripts/setup.sh test
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DTOLMEK_FUZZ=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The whole-application soak for a million events under the sanitizers.
SOAK_EVENTS ?= 1000000
soak:
	@scripts/setup.sh test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLMEK_SANITIZE=ON -DTOLMEK_SKIP=bench $(CMAKE_ARGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target app_soak_tests
	@TOLMEK_SOAK_EVENTS=$(SOAK_EVENTS) $(ASAN_BUILD)/tests/app_soak_tests

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
