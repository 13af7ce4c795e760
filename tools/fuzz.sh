#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/ and runs each for SECONDS (default 60), starting from its seed corpus in
# fuzz/corpus/. Usage: tools/fuzz.sh [SECONDS] [TARGET...]
# New inputs collect in build-fuzz/corpus/; an input that breaks a target is kept in
# build-fuzz/artifacts/ and the script fails. Once the fault is fixed, copy the input into the
# target's fuzz/corpus/ folder: the normal test suite replays every file there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD:-build-fuzz}

# Warnings are held to errors by the g++ build; clang's own extra warnings must not stop fuzzing.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1" \
    -DLEXORANT_FUZZ=ON -DLEXORANT_SANITIZE=address,undefined -DLEXORANT_WERROR=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-2}"

if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -executable -name "fuzz_*" -printf "%f\n" | sort)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
failed=()
printf '%-16s %8s %14s %10s\n' target seconds executions result
for target in "${targets[@]}"; do
    area=${target#fuzz_}
    work="$build/corpus/$area"
    log="$build/$target.log"
    mkdir -p "$work"
    status=ok
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "fuzz/corpus/$area" >"$log" 2>&1; then
        status=FAILED
        failed+=("$target")
    fi
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
    printf '%-16s %8s %14s %10s\n' "$target" "$seconds" "${runs:-?}" "$status"
done
if [[ ${#failed[@]} -gt 0 ]]; then
    for target in "${failed[@]}"; do
        echo "---- $target ($build/$target.log)"
        grep -v '^#' "$build/$target.log" | tail -40
    done
    exit 1
fi
