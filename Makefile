# make run   – install what is missing, build, start zelvaro
# make test  – install what is missing, build, run every test (CTest)
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-san/); FUZZ_SECONDS sets how long each fuzz target runs.
# make tsan  – the threaded tests (the backup dialog's copy run) under
#              ThreadSanitizer in build-tsan/; not part of CI

SANITIZE ?= 0
FUZZ_SECONDS ?= 20
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-san
CMAKE_FLAGS += -DZLV_SANITIZE=ON
else
BUILD_DIR ?= build
endif
FUZZ_DIR ?= build-fuzz
TSAN_DIR ?= build-tsan

export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all deps build run test unit-tests fuzz tsan bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/bin/zelvaro ]; then \
	  exec $(BUILD_DIR)/bin/zelvaro; \
	else \
	  echo "zelvaro is not built yet: the engine and its tests are built, the program is not."; \
	fi

unit-tests: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 900

# The fuzz targets need clang's libFuzzer; they get a build of their own.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DZLV_FUZZ=ON -DZLV_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target all_fuzz
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -L '^fuzz$$' -j $(JOBS)

# The copy run on its worker thread, alone and inside the dialog.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DZLV_TSAN=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target korvax_backup_test korvax_ui_test
	TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp $(TSAN_DIR)/bin/korvax_backup_test
	QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  $(TSAN_DIR)/bin/korvax_ui_test --gtest_filter='BackupDialog*'

test: unit-tests fuzz

# Every benchmark beside its reference, one table at the end (a few minutes;
# ZLV_BENCH_SIZES=large adds the companies of 1,000,000 bookings,
# ZLV_BENCH_RUNS=3 gives the medians of three whole runs). Figures only
# inform, they never fail the build.
bench: build
	@tools/bench/run_all $(BUILD_DIR)

clean:
	rm -rf build build-san build-fuzz build-tsan
