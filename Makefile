# make run   set up, build, generate the content, run the show
# make test  set up, build, run every test, the source checks and the fuzzers
# make unit  build, run the fast tests (ctest -L unit)
# make install PREFIX=... [DESTDIR=...]  install the command and its files
# make web   the show as a static page in build-web/ (emscripten)
# make web-serve  serve build-web/ on 127.0.0.1 and print the URL
BUILD ?= build
WEB ?= build-web
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all setup configure build run test unit bench install clean web web-serve web-if-available

all: build

setup:
	@./tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./tools/run-show.sh $(BUILD)

test: build web-if-available
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	./tools/run-checks.sh $(BUILD)
	./tools/run-fuzz.sh $(BUILD)

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

bench: build
	./tools/run-benchmarks.sh $(BUILD)

# make install PREFIX=/usr DESTDIR=/tmp/stage: the command, its game folder,
# the manual page, the desktop entry and the icon.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Debian's emcc runs its JavaScript tools with the machine's node, which
# finds Debian's acorn only on this path.
web web-if-available: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

web: build
	@./tools/setup-web.sh $(WEB)
	@if [ ! -f $(WEB)/build.ninja ]; then \
	  emcmake cmake -S . -B $(WEB) -G Ninja -DLUMENF_NATIVE_BUILD=$(abspath $(BUILD)); fi
	cmake --build $(WEB) -j $(JOBS)

# make test builds the page when emscripten is there (its test is skipped,
# saying so, where it is not).
web-if-available: build
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web; \
	else echo "emscripten (emcc) is missing: the page is not built and its test is skipped"; fi

web-serve: web
	python3 tools/serve-web.py $(WEB)

clean:
	rm -rf $(BUILD) $(WEB)
