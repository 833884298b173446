# The two set-up commands: `make run` and `make test`.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test test-sanitizers fuzz fuzz-targets bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  xvfb-run -a $(BUILD_DIR)/veyrun/veyrun; \
	else \
	  $(BUILD_DIR)/veyrun/veyrun; \
	fi

# After the tests, a bounded libFuzzer run of the receiver sentence reader (scripts/fuzz builds
# that one target under the fuzz preset). A finding fails the run and stays in
# build/fuzz/findings/.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) ./scripts/fuzz fuzz_rtk_sentence_reader 60

fuzz-targets: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target built with clang 14 and libFuzzer (the fuzz preset, in build/fuzz), so one
# that stops building fails the run; there, ASan+UBSan on the fuzz replays and the parsers'
# tests; then ThreadSanitizer on the viewer's data path. Each preset builds only what its tests
# need.
test-sanitizers: deps
	cmake --preset fuzz
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The same fuzzer for longer; new inputs collect in build/fuzz/work/.
FUZZ_SECONDS ?= 300
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz fuzz_rtk_sentence_reader $(FUZZ_SECONDS)

bench: build
	./bench/run-all $(BUILD_DIR)

clean:
	rm -rf build
