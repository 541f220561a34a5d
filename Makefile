# Quorvan: the two everyday commands are `make run` and `make test`.
BUILD_DIR    ?= build
JOBS         ?= $(shell nproc)
RELEASE_DIR  := $(BUILD_DIR)/release
SANITIZE_DIR := $(BUILD_DIR)/sanitize
CMAKE_FLAGS  ?=

.PHONY: all deps release run test test-release test-sanitize bench clean

all: release

deps:
	scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/src/cli/quorvan-sim

test: test-release test-sanitize

test-release: release
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)

# The core and the batch runner again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUORVAN_SANITIZE=address,undefined -DQUORVAN_BUILD_UI=OFF -DQUORVAN_BUILD_BENCH=OFF \
	    $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD_DIR)
