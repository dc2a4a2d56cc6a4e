# Orvalon: the commands of the README. Each target installs what it needs first.
JOBS ?= $(shell nproc)
# The Qt trees compile the same core as the plain debug and release trees: ccache finds
# those objects again when paths count relative to the source tree and the build folder is
# left out of the key (a fresh machine's ccache would otherwise compile the core twice).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps build test library-test asan asan-test release demo install bench fuzz windows windows-package windows-test web web-test web-bench linux-viewer linux-viewer-test format format-check clean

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
# Python writes no byte code beside the sources, and the run must leave the source tree as
# it found it (tests/tree/working_tree_test.sh, as the last CTest test does).
library-test: build
	@sh tests/tree/working_tree_test.sh record . build/debug/untracked-before-library-tests.txt || [ $$? = 77 ]
	PYTHONDONTWRITEBYTECODE=1 ORVALON_BUILD=build/debug /usr/bin/python3 -m pytest -p no:cacheprovider -q tests/library
	@sh tests/tree/working_tree_test.sh compare . build/debug/untracked-before-library-tests.txt || [ $$? = 77 ]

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

# The browser's page and module (WebAssembly, Debian's emscripten) in build/web; the tests
# run the module in Node and the page in headless Chromium against the tool.
web:
	scripts/web/build.sh

web-test: build web
	scripts/web/test.sh

# The page's speed in headless Chromium; figures go to bench/README.md.
web-bench: build web
	scripts/web/test.sh bench

# The Linux viewer (Qt 5) in trees of its own, so that the debug and release trees never
# become Qt trees: the Lister plug-in build/qt/OrvalonWLX.wlx for Double Commander and
# build/qt/orvalon-view (release, preset qt); the tests use build/qt-debug (preset qt-debug).
build/qt/build.ninja: | deps
	@scripts/install-deps.sh linux-viewer
	cmake --preset qt

build/qt-debug/build.ninja: | deps
	@scripts/install-deps.sh linux-viewer
	cmake --preset qt-debug

linux-viewer: deps build/qt/build.ninja
	@scripts/install-deps.sh linux-viewer
	cmake --build --preset qt -j $(JOBS) --target OrvalonWLX orvalon-view

# Its widget tests on Qt's offscreen platform, then the plug-in in the real Double
# Commander under Xvfb.
linux-viewer-test: deps build/qt-debug/build.ninja
	@scripts/install-deps.sh host-test
	cmake --build --preset qt-debug -j $(JOBS) --target OrvalonWLX orvalon-view test_qt qo-screen-check orvalon orvalon-demo-pictures
	ctest --preset qt-debug -L qt
	tests/viewer/qt/host/doublecmd-test.sh build/qt-debug

# The tool, its man page, the thumbnailer entry and the MIME types, the Linux viewer
# (plug-in under PREFIX/lib/orvalon, orvalon-view beside the tool, its desktop entry),
# liborvalon (library, header, pkg-config file) and the GdkPixbuf loader, under PREFIX
# (staged under DESTDIR for packages). Without DESTDIR the MIME database, the linker's
# cache and GdkPixbuf's loaders cache are brought up to date (scripts/update-caches.sh).
PREFIX ?= /usr/local
DESTDIR ?=
install: deps build/qt/build.ninja
	@scripts/install-deps.sh linux-viewer
	cmake --build --preset qt -j $(JOBS) --target orvalon-installables orvalon_capi \
	  pixbufloader-orvalon
	DESTDIR="$(DESTDIR)" cmake --install build/qt --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then scripts/update-caches.sh "$(PREFIX)"; fi

# Timings of detection, decoding, thumbnails and export; the table goes to bench/README.md.
bench: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target orvalon-bench
	build/release/orvalon-bench --benchmark_counters_tabular=true
	@if [ -f build/qt/build.ninja ]; then \
	  cmake --build --preset qt -j $(JOBS) --target orvalon-bench-viewer && \
	  build/qt/orvalon-bench-viewer; fi

# libFuzzer targets for FUZZ_SECONDS each (default 60).
fuzz: deps
	scripts/fuzz.sh

# The plug-in and the tool for 64-bit Windows, cross-compiled; tested under Wine.
windows:
	scripts/windows/build.sh

# The zip a Windows user installs from: build/windows/orvalon-VERSION-win64.zip.
windows-package: windows
	scripts/windows/package.sh

windows-test: build windows-package
	scripts/windows/test.sh

# The C++ sources, found without git so that an unpacked archive is checked as well: every
# .cpp and .h outside the build trees and the tools' caches (the files git tracks).
FORMAT_FILES = $(shell find . \( -path ./build -o -path ./out -o -path ./.git -o -path ./.cache \) \
  -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)

format: deps
	@[ -n "$(FORMAT_FILES)" ] || { echo "format: no C++ sources found below $(CURDIR)" >&2; exit 1; }
	clang-format -i $(FORMAT_FILES)

format-check: deps
	@[ -n "$(FORMAT_FILES)" ] || { echo "format-check: no C++ sources found below $(CURDIR)" >&2; exit 1; }
	@echo "clang-format --dry-run --Werror on $(words $(FORMAT_FILES)) files"
	@clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build
