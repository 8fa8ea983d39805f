# make run   set up, build, generate the content, run the show
# make test  set up, build, run every test, the source checks and the fuzzers
# make unit  build, run the fast tests (ctest -L unit)
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test unit bench clean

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
	./tools/run-checks.sh $(BUILD)
	./tools/run-fuzz.sh $(BUILD)

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

bench: build
	./tools/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD)
