# The two commands a newcomer needs: `make play` and `make test`. Both install what is
# missing first (Debian 12, as root or with sudo), then build.
BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)

# ccache (when installed) then finds the JUCE modules it compiled for any clone or build folder.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: play test deps build bench package clean

play: build
	scripts/play.sh "$(BUILD_DIR)"

test: build
	cd "$(BUILD_DIR)" && xvfb-run -a ctest --output-on-failure -j$(JOBS)

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B "$(BUILD_DIR)"
	cmake --build "$(BUILD_DIR)" -j$(JOBS)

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
	rm -rf "$(BUILD_DIR)" build-release "$(PACKAGE_DIR)"
