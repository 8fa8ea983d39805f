# make run   set up, build, generate the content, run the show
# make test  set up, build, run every test
# make install PREFIX=... [DESTDIR=...]  install the command and its files
BUILD ?= build
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local

.PHONY: all setup configure build run test bench install clean

all: build

setup:
	@./tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./tools/run-show.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	./tools/run-fuzz.sh $(BUILD)

bench: build
	./tools/run-benchmarks.sh $(BUILD)

# make install PREFIX=/usr DESTDIR=/tmp/stage: the command, its game folder,
# the manual page, the desktop entry and the icon.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
