# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points: `make run` builds and opens Lexorant with its local translation service,
# `make test` runs the whole test suite. Both install what is missing first.

BUILD ?= build
BUILD_TYPE ?= Debug
PORT ?= 2738
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run service format format-check clean fuzz check-sanitizers \
	bench install package package-test

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

run: build
	@tools/run.sh $(BUILD) $(PORT)

# Installs the program, its service and its desktop files under $(PREFIX) (DESTDIR is honoured).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (lexorant_<version>_<arch>.deb) built by CPack from a Release build in
# $(PACKAGE_BUILD)/.
PACKAGE_BUILD ?= build-package
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		>/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target lexorant
	@cd $(PACKAGE_BUILD) && cpack -G DEB
	@ls $(PACKAGE_BUILD)/lexorant_*.deb

# Installs that package into a clean Debian 12 root and translates through the installed program
# there, from the command line and in its window under Xvfb.
package-test: package
	@tests/app/desktop/package-test.sh $(PACKAGE_BUILD)

# The local translation service in the foreground on 127.0.0.1:$(PORT); Ctrl+C stops it.
service: deps
	@exec /usr/bin/python3 service/server.py --port $(PORT)

# Each fuzz target for FUZZ_SECONDS (clang, libFuzzer, ASan + UBSan, in build-fuzz/).
FUZZ_SECONDS ?= 60
fuzz: deps
	@tools/fuzz.sh $(FUZZ_SECONDS)

# The test programs under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/), and the
# job and window tests under ThreadSanitizer (build-tsan/).
check-sanitizers: deps
	@tools/check-sanitizers.sh

# The benchmarks: a Release build in build-bench/, results (table, CSV, chart) in build/bench/.
# BENCH_ARGS passes options, e.g. BENCH_ARGS="--only startup,client --runs 9" or "--quick".
BENCH_BUILD ?= build-bench
BENCH_ARGS ?=
bench:
	@bench/install-packages.sh
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target lexorant_bench
	@$(BENCH_BUILD)/bench/lexorant_bench --out $(BUILD)/bench $(BENCH_ARGS)

format:
	@tools/format.sh --fix

format-check:
	@tools/format.sh

clean:
	rm -rf $(BUILD)
