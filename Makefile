# Orvalon: the commands of the README. Each target installs what it needs first.
JOBS ?= $(shell nproc)

.PHONY: all deps build test library-test asan asan-test release demo install bench fuzz windows windows-test linux-viewer linux-viewer-test format format-check clean

all: build

deps:
	@scripts/install-deps.sh

build/debug/build.ninja: | deps
	cmake --preset debug

build: deps build/debug/build.ninja
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

# The library as other programs use it: the Python package and its Pillow plug-in, the
# GdkPixbuf loader, pip install and the installed C interface, against the tool's
# output (the C interface's own tests run with `make test`). Debian's Python, not
# whichever python3 comes first on PATH: Debian's Pillow and pytest are installed for it.
library-test: build
	ORVALON_BUILD=build/debug /usr/bin/python3 -m pytest -p no:cacheprovider -q tests/library

build/asan/build.ninja: | deps
	cmake --preset asan

asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)

asan-test: asan
	ctest --preset asan -j $(JOBS)

build/release/build.ninja: | deps
	cmake --preset release

release: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS)

demo: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target orvalon orvalon-demo-pictures
	@scripts/demo.sh build/release

# The Linux viewer (Qt 5): the Lister plug-in build/release/OrvalonWLX.wlx for Double
# Commander and build/release/orvalon-view.
linux-viewer: deps
	@scripts/install-deps.sh linux-viewer
	cmake --preset release -DORVALON_QT=ON
	cmake --build --preset release -j $(JOBS) --target OrvalonWLX orvalon-view

# Its widget tests on Qt's offscreen platform, then the plug-in in the real Double
# Commander under Xvfb (debug tree).
linux-viewer-test: deps
	@scripts/install-deps.sh host-test
	cmake --preset debug -DORVALON_QT=ON
	cmake --build --preset debug -j $(JOBS) --target OrvalonWLX orvalon-view test_qt qo-screen-check orvalon orvalon-demo-pictures
	ctest --preset debug -L qt
	tests/viewer/qt/host/doublecmd-test.sh build/debug

# The tool, its man page, the thumbnailer entry and the MIME types, the Linux viewer
# (plug-in under PREFIX/lib/orvalon, orvalon-view beside the tool, its desktop entry),
# liborvalon (library, header, pkg-config file) and the GdkPixbuf loader, under PREFIX
# (staged under DESTDIR for packages). Without DESTDIR the MIME database, the linker's
# cache and GdkPixbuf's loaders cache are brought up to date (scripts/update-caches.sh).
PREFIX ?= /usr/local
DESTDIR ?=
install: deps build/release/build.ninja
	@scripts/install-deps.sh linux-viewer
	cmake --preset release -DORVALON_QT=ON
	cmake --build --preset release -j $(JOBS) --target orvalon-installables orvalon_capi \
	  pixbufloader-orvalon
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then scripts/update-caches.sh "$(PREFIX)"; fi

# Timings of detection, decoding, thumbnails and export; the table goes to bench/README.md.
bench: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target orvalon-bench
	build/release/orvalon-bench --benchmark_counters_tabular=true
	@if [ -f build/release/build.ninja ] && grep -q '^Qt5Widgets_DIR:PATH=/' build/release/CMakeCache.txt; then \
	  cmake --build --preset release -j $(JOBS) --target orvalon-bench-viewer && \
	  build/release/orvalon-bench-viewer; fi

# libFuzzer targets for FUZZ_SECONDS each (default 60).
fuzz: deps
	scripts/fuzz.sh

# The plug-in and the tool for 64-bit Windows, cross-compiled; tested under Wine.
windows:
	scripts/windows/build.sh

windows-test: build windows
	scripts/windows/test.sh

FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build
