# Front door: `make run` and `make test`. Everything else is built by CMake.
comma := ,
JOBS  ?= $(shell nproc)
CMAKE ?= cmake
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

.PHONY: all deps build run test test-normal test-asan tsan bench fuzz format clean

all: build

deps:
	@scripts/install-deps

# configure DIR [extra cmake args]
define configure
	@$(CMAKE) -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2) >/dev/null
endef

build: deps
	$(call configure,build)
	$(CMAKE) --build build -j $(JOBS)

# A sunlit globe with 3-D shading and a twilight band, for this moment in the
# system's time zone.
RUN_SETTINGS ?= 0 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE

run: build
	build/apps/terrova-render -o terrova.png --settings "$(RUN_SETTINGS)"
	@echo "Wrote $(CURDIR)/terrova.png"

test: test-normal test-asan

test-normal: deps
	$(call configure,build)
	$(CMAKE) --build build -j $(JOBS)
	cd build && ctest $(CTEST_FLAGS)

test-asan: deps
	$(call configure,build-asan,-DTERROVA_SANITIZE=address$(comma)undefined -DTERROVA_BENCH=OFF)
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest $(CTEST_FLAGS)

tsan: deps
	$(call configure,build-tsan,-DTERROVA_SANITIZE=thread -DTERROVA_BENCH=OFF)
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest $(CTEST_FLAGS)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS; the
# corpus of each grows in build-fuzz/corpus/. Not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTERROVA_FUZZ=ON -DTERROVA_TESTS=OFF -DTERROVA_BENCH=OFF >/dev/null
	$(CMAKE) --build build-fuzz -j $(JOBS) --target terrova_fuzzers
	@for f in build-fuzz/tests/fuzz/*_fuzz; do \
		corpus=build-fuzz/corpus/$$(basename $$f); mkdir -p $$corpus; \
		echo "fuzz: $$f for $(FUZZ_SECONDS) s"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus || exit 1; \
	done

bench: build
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-fuzz
