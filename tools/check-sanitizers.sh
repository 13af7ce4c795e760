#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the test programs with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/) and
# runs the whole suite there, leak check included; then builds the translation-job and window
# tests with ThreadSanitizer (build-tsan/) and runs those. Any report fails the run.
# Usage: tools/check-sanitizers.sh [asan|tsan]...
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
stages=("$@")
[[ ${#stages[@]} -gt 0 ]] || stages=(asan tsan)

# Only test programs are built. AddressSanitizer builds with clang, markedly faster than g++
# with it on (warnings are held to errors by the g++ build of make test); ThreadSanitizer with
# g++, since clang 14's runtime fails a check of its own when QProcess starts a child.
configure() {
    local dir=$1 sanitize=$2 cc=$3 cxx=$4
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_COMPILER="$cxx" -DLEXORANT_WERROR=OFF -DLEXORANT_SANITIZE="$sanitize" \
        >/dev/null
}

# The tests whose threads matter: the translation job, its worker thread and the client, the
# window that runs jobs, and the fault and concurrency tests.
tsan_tests='tst_(tmythread|translationjob|serviceclient|servicefaults|concurrency|mainwindow|translationroad)'

for stage in "${stages[@]}"; do
    case $stage in
    asan)
        configure build-asan address,undefined clang clang++
        cmake --build build-asan --target tests/all fuzz/all -j "$jobs"
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
        export LSAN_OPTIONS="suppressions=$here/tools/sanitizers/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        # The format check and the service's own Python tests run nothing of this build. The
        # settings kill loop runs its full 300 rounds in make test; 50 here check the writer.
        (cd build-asan && LEXORANT_KILL_ROUNDS=50 ctest --output-on-failure --no-tests=error -j "$jobs" \
            -E '^(clang_format|service_.*)$')
        unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
        ;;
    tsan)
        configure build-tsan thread gcc g++
        mapfile -t targets < <(cd build-tsan && ctest -N -R "^$tsan_tests\$" |
            sed -n 's/^ *Test *#[0-9]*: *\([^ ]*\).*/\1/p')
        [[ ${#targets[@]} -gt 0 ]] || { echo "no thread test found" >&2; exit 1; }
        cmake --build build-tsan --target "${targets[@]}" -j "$jobs"
        # ignore_noninstrumented_modules: Qt is not built with ThreadSanitizer (see tsan.supp).
        # die_after_fork=0: QProcess starts a child with a clone that shares memory until exec,
        # so the child's after-fork mark lands in the test too, which then may not start threads;
        # the child execs at once and starts none itself.
        export TSAN_OPTIONS="ignore_noninstrumented_modules=1:die_after_fork=0:halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tools/sanitizers/tsan.supp"
        # Any report, crash, hang or failed check fails the stage: the checks of these tests wait
        # for what they expect (QTRY_*, signal spies) rather than for a fixed time, so
        # ThreadSanitizer's slowdown makes them slower, not wrong.
        status=0
        (cd build-tsan && ctest --output-on-failure --no-tests=error -j "$jobs" \
            -R "^$tsan_tests\$") >build-tsan/ctest.log 2>&1 || status=$?
        cat build-tsan/ctest.log
        if grep -qE 'ThreadSanitizer|SEGFAULT|Subprocess aborted|Exception|Timeout|No tests were found' \
            build-tsan/ctest.log; then
            echo "ThreadSanitizer stage: a report, a crash or a hang (see above)" >&2
            exit 1
        fi
        if [[ $status -ne 0 ]]; then
            echo "ThreadSanitizer stage: a check failed (see above)" >&2
            exit 1
        fi
        unset TSAN_OPTIONS
        ;;
    *)
        echo "unknown stage $stage (asan or tsan)" >&2
        exit 2
        ;;
    esac
done
