# The two commands a newcomer needs: `make play` and `make test`. Both install what is
# missing first (Debian 12, as root or with sudo), then build.
BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)

# ccache (when installed) then finds the JUCE modules it compiled for any clone or build folder.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: play test test-sanitize deps build bench package clean

play: build
	scripts/play.sh "$(BUILD_DIR)"

# Tests that open windows start a virtual display of their own (tests/support/with-own-display.sh).
test: build
	cd "$(BUILD_DIR)" && ctest --output-on-failure -j$(JOBS)

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B "$(BUILD_DIR)"
	cmake --build "$(BUILD_DIR)" -j$(JOBS)

# Every test once more, built with AddressSanitizer and UndefinedBehaviorSanitizer; any report
# but the suppressed ones inside JUCE fails the test that caused it. Not part of `make test`: it takes about twice as long.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPRISMARA_BUILD_BENCHMARKS=OFF \
		"-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" \
		"-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan-suppressions.txt \
		ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j$(JOBS) --target PrismaraBenchmarks
	build-release/bench/client/PrismaraBenchmarks

# The Debian packages prismara and prismara-server, in $(PACKAGE_DIR).
package: deps
	cmake -S . -B "$(PACKAGE_DIR)" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DPRISMARA_BUILD_TESTS=OFF -DPRISMARA_BUILD_BENCHMARKS=OFF
	cmake --build "$(PACKAGE_DIR)" -j$(JOBS)
	cd "$(PACKAGE_DIR)" && cpack

clean:
	rm -rf "$(BUILD_DIR)" build-release build-sanitize "$(PACKAGE_DIR)"
