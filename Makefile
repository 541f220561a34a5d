# Quorvan: the two everyday commands are `make run` and `make test`.
BUILD_DIR    ?= build
JOBS         ?= $(shell nproc)
RELEASE_DIR  := $(BUILD_DIR)/release
SANITIZE_DIR := $(BUILD_DIR)/sanitize
THREAD_DIR   := $(BUILD_DIR)/thread
FUZZ_DIR     := $(BUILD_DIR)/fuzz
COVERAGE_DIR := $(BUILD_DIR)/coverage
PYTHON_DIR   := $(BUILD_DIR)/python
WEB_CORE_DIR := $(BUILD_DIR)/web-core
WEB_DIR      := $(BUILD_DIR)/web
WEB_PORT     ?= 8080
FUZZ_SECONDS ?= 60
CMAKE_FLAGS  ?=
# The interpreter the Python module is built, tested and installed for: Debian's, which
# alone sees Debian's NumPy, pytest and Dask. PYTHON_SITE is where `make python` puts it.
PYTHON       ?= /usr/bin/python3
PYTHON_SITE  ?= $(shell $(PYTHON) -m site --user-site)
NO_PYTHON    := -DQUORVAN_BUILD_PYTHON=OFF

.PHONY: all deps release run run-cli python web run-web test test-release test-sanitize \
        test-thread test-web bench bench-web fuzz format format-check coverage clean

all: release

deps:
	scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=$(PYTHON) \
	    $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The desktop program when there is a display to show it on; without one, the batch
# runner's ten cycles.
run: release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(RELEASE_DIR)/src/ui/app/quorvan ]; then \
	    $(RELEASE_DIR)/src/ui/app/quorvan; \
	else \
	    echo "No display to show quorvan on: running the batch runner's ten cycles (make run-cli)."; \
	    $(RELEASE_DIR)/src/cli/quorvan-sim; \
	fi

run-cli: release
	$(RELEASE_DIR)/src/cli/quorvan-sim

# The quorvan package into $(PYTHON_SITE), where $(PYTHON) imports it from: only the
# module and the core it needs are built (no Qt, no tests), as `pip install .` does.
python:
	scripts/install-deps.sh python
	cmake -S . -B $(PYTHON_DIR) -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=$(PYTHON) \
	    -DQUORVAN_BUILD_UI=OFF -DQUORVAN_BUILD_TESTS=OFF -DQUORVAN_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(PYTHON_DIR) -j $(JOBS) --target quorvan_python
	cmake --install $(PYTHON_DIR) --component python --prefix $(PYTHON_SITE)
	cd / && PYTHONPATH=$(abspath $(PYTHON_SITE)) $(PYTHON) -c 'import quorvan; print("quorvan", quorvan.__version__, "for", __import__("sys").executable, "in", quorvan.__path__[0])'

# The browser edition: static files in $(WEB_DIR), served by any static web server.
web: deps
	JOBS=$(JOBS) scripts/build-web.sh $(WEB_CORE_DIR) $(WEB_DIR)

run-web: web
	@echo "Quorvan in the browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)

test: format-check test-release test-sanitize test-thread test-web

# Every C++ file laid out as .clang-format says (`make format` lays them out).
format-check: deps
	scripts/check-format.sh

format:
	git ls-files -- '*.cpp' '*.h' | xargs clang-format -i --style=file

test-release: release
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)

# The page in headless Chromium and the WebAssembly core against the native runner.
test-web: web release
	node --test tests/web/

# The core and the batch runner again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUORVAN_SANITIZE=address,undefined -DQUORVAN_BUILD_UI=OFF -DQUORVAN_BUILD_BENCH=OFF \
	    $(NO_PYTHON) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The simulation worker's tests and the patient document's (which owns a worker, pauses
# it around a save and stops it when it goes) again under ThreadSanitizer.
test-thread: deps
	cmake -S . -B $(THREAD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUORVAN_SANITIZE=thread -DQUORVAN_BUILD_UI=OFF -DQUORVAN_BUILD_BENCH=OFF \
	    $(NO_PYTHON) $(CMAKE_FLAGS)
	cmake --build $(THREAD_DIR) -j $(JOBS) --target run_tests run_allocation_tests \
	    document_tests document_robustness_tests document_sync_tests
	TSAN_OPTIONS=halt_on_error=1 \
	    ctest --test-dir $(THREAD_DIR)/tests/core/run --output-on-failure -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 \
	    ctest --test-dir $(THREAD_DIR)/tests/core/document --output-on-failure -j $(JOBS)

# The patient-file reader under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# for a minute (not part of `make test`; its corpus is read by the normal tests). New
# inputs go to $(FUZZ_DIR)/corpus, a failing one to $(FUZZ_DIR)/crash-*.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DQUORVAN_FUZZ=ON \
	    -DQUORVAN_SANITIZE=address,undefined -DQUORVAN_WERROR=OFF \
	    -DQUORVAN_BUILD_UI=OFF -DQUORVAN_BUILD_BENCH=OFF $(NO_PYTHON) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target patient_file_fuzzer
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/tests/fuzz/patient_file_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=8192 -artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus tests/fuzz/corpus

# The release tests again in a build that counts which lines they ran; the report goes to
# $(COVERAGE_DIR)/coverage/index.html (Debian's gcovr), a summary to the terminal.
coverage: deps
	cmake -S . -B $(COVERAGE_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS='--coverage -fprofile-update=atomic' -DCMAKE_C_FLAGS=--coverage \
	    -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage \
	    -DQUORVAN_WERROR=OFF -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS)
	cmake --build $(COVERAGE_DIR) -j $(JOBS)
	find $(COVERAGE_DIR) -name '*.gcda' -delete
	-ctest --test-dir $(COVERAGE_DIR) -j $(JOBS) -E 'scenario_targets|slurm|python_'
	mkdir -p $(COVERAGE_DIR)/coverage
	gcovr --root . --filter src/ --gcov-ignore-parse-errors $(COVERAGE_DIR) \
	    --html-details $(COVERAGE_DIR)/coverage/index.html --print-summary

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; "$$b"; done

# The page's speed, responsiveness and size in headless Chromium, beside the native runner.
bench-web: web release
	node bench/web/bench_web.mjs

clean:
	rm -rf $(BUILD_DIR)
