# Convenience targets over CMake. `make demo` and `make test` are what README.md runs.
JOBS ?= $(shell nproc)
BUILD ?= build
# The clang build: the tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers.
ASAN_BUILD ?= build-clang
PREFIX ?= /usr/local

.PHONY: all configure build build-tests asan demo test bench bench-live install package format \
	format-check layer-check clean

all: build

# The release build: g++, with the demo and the benchmarks.
configure:
	cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What the tests need, without the benchmarks.
build-tests: configure
	cmake --build $(BUILD) -j $(JOBS) --target sstv sstv_tests

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
		-DSSTV_SANITIZE=ON -DSSTV_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target sstv sstv_sample
	cd $(BUILD) && ./sstv --input demo

# ctest runs each test in a process of its own; the shuffled run in one process catches a test
# that depends on what another left behind (the seed is printed, to repeat it with
# --gtest_random_seed).
# Both compilers with warnings as errors: the release build with g++ (the benchmarks compiled too),
# then clang's sanitizer build, whose ctest also replays every kept fuzz case and fuzzes briefly.
test: build asan format-check layer-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD) && seed=$$(shuf -i 1-99999 -n 1) && echo "sstv_tests shuffled, seed $$seed" && \
		./sstv_tests --gtest_shuffle --gtest_random_seed=$$seed --gtest_brief=1
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/sstv_bench --benchmark_filter=-Live

# The real-time clock over 10 s each: CPU while the demo and a PCM pipe are received, tick rate
# and lateness.
# With DISPLAY set the demo is also received in a window.
bench-live: build
	./$(BUILD)/sstv_bench --benchmark_filter='Live|DisableEnable|SignalMask'

# The program, its driver file, manual page, desktop entry, icon and bash completion under PREFIX
# (staged under DESTDIR when it is set).
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target sstv_installable
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# sstv_VERSION_ARCH.deb in the build directory.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target sstv_installable
	cd $(BUILD) && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Includes that cross the layers the wrong way (the rule is in the script).
layer-check:
	sh tools/check_layers.sh

format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
