# Front door: `make run` and `make test`. Everything else is built by CMake.
comma := ,
JOBS  ?= $(shell nproc)
CMAKE ?= cmake
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

# What `make run` builds: the programs, nothing else.
PROGRAMS := terrova terrova-render terrova-diag

# Every build the tests and fuzzers use: asserts live whatever the build type,
# and warnings stop the build.
CHECKED := -DTERROVA_ASSERTS=ON -DTERROVA_WERROR=ON

.PHONY: all deps build run install uninstall test test-normal test-asan tsan release bench fuzz format clean

all: build

deps:
	@scripts/install-deps

# configure DIR [extra cmake args]
define configure
	@$(CMAKE) -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2) >/dev/null
endef

# The programs only. A build directory made by `make test` is taken as it is
# (tests and all), so that switching between the two rebuilds nothing; a new
# one is made without the tests and benchmarks, whose packages `make run`
# does not install.
build: deps
	@[ -f build/CMakeCache.txt ] || $(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTERROVA_TESTS=OFF -DTERROVA_BENCH=OFF >/dev/null
	$(CMAKE) --build build -j $(JOBS) --target $(PROGRAMS)

# A sunlit globe with 3-D shading and a twilight band, for this moment in the
# system's time zone.
RUN_SETTINGS ?= 0 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE

# With a display the desktop program starts; without one the batch renderer
# draws the picture.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		build/apps/terrova; \
	else \
		build/apps/terrova-render -o terrova.png --settings "$(RUN_SETTINGS)" && \
		echo "Wrote $(CURDIR)/terrova.png (no display: with one, make run starts build/apps/terrova)"; \
	fi

# The programs, desktop entry, icon, manual pages and example macros under
# PREFIX (and DESTDIR, for staging a package); the desktop program only when
# GTK was found. build/install_manifest.txt lists what was written.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build --prefix "$(PREFIX)"

# Removes what the last install from build/ wrote (give the same DESTDIR), and
# the folders it made once they are empty.
uninstall:
	DESTDIR="$(DESTDIR)" $(CMAKE) -DMANIFEST=build/install_manifest.txt \
		-DDIRS=build/install_dirs.txt -P cmake/uninstall.cmake

test: test-normal test-asan

# Everything (programs, tests, benchmarks) in build/, then the suite.
test-normal:
	@scripts/install-deps test bench
	$(call configure,build,-DTERROVA_TESTS=ON -DTERROVA_BENCH=ON $(CHECKED))
	$(CMAKE) --build build -j $(JOBS)
	cd build && ctest $(CTEST_FLAGS)

test-asan:
	@scripts/install-deps test
	$(call configure,build-asan,-DTERROVA_SANITIZE=address$(comma)undefined -DTERROVA_TESTS=ON -DTERROVA_BENCH=OFF $(CHECKED))
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest $(CTEST_FLAGS)

tsan:
	@scripts/install-deps test
	$(call configure,build-tsan,-DTERROVA_SANITIZE=thread -DTERROVA_TESTS=ON -DTERROVA_BENCH=OFF $(CHECKED))
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest $(CTEST_FLAGS)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS,
# starting from its seed corpus in tests/fuzz/corpus/ and with its dictionary;
# what a run adds goes to build-fuzz/corpus/ (the seeds are never written to),
# a failing input (a crash, a leak, a run of more than 25 s) to
# build-fuzz/NAME-crash-... and the like. Not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	@CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTERROVA_FUZZ=ON -DTERROVA_TESTS=OFF -DTERROVA_BENCH=OFF $(CHECKED) >/dev/null
	$(CMAKE) --build build-fuzz -j $(JOBS) --target terrova_fuzzers
	@for f in build-fuzz/tests/fuzz/*_fuzz; do \
		name=$$(basename $$f); corpus=build-fuzz/corpus/$$name; mkdir -p $$corpus; \
		seeds=tests/fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
		dict=tests/fuzz/$$name.dict; [ -f $$dict ] && dict=-dict=$$dict || dict=; \
		echo "fuzz: $$f for $(FUZZ_SECONDS) s"; \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp \
		$$f -max_total_time=$(FUZZ_SECONDS) -timeout=25 -print_final_stats=1 $$dict \
			-artifact_prefix=build-fuzz/$$name- $$corpus $$seeds || exit 1; \
	done

# Everything built as a user's Release build is (-O3, asserts off), with
# warnings as errors: some warnings appear only at that level. Not run.
release:
	@scripts/install-deps test bench
	@$(CMAKE) -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTERROVA_TESTS=ON \
		-DTERROVA_BENCH=ON -DTERROVA_ASSERTS=OFF -DTERROVA_WERROR=ON >/dev/null
	$(CMAKE) --build build-release -j $(JOBS)

# The benchmarks, in a build of their own without live asserts.
bench:
	@scripts/install-deps bench
	$(call configure,build-bench,-DTERROVA_TESTS=OFF -DTERROVA_BENCH=ON)
	$(CMAKE) --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench build-release
