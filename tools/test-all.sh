#!/bin/bash
# Installs the dependencies, then builds and runs every test: the plain build
# (with a smoke run of each benchmark), the AddressSanitizer +
# UndefinedBehaviorSanitizer build, the thread tests under ThreadSanitizer and
# a short run of each fuzz target on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash tools/install-deps.sh
JOBS=$(nproc)
# Tests run two to a core: many of them wait for a while (a child process,
# an X server, a loading job, the long play-through holding one slot), and
# on two cores the plain tests took 339 s so, 391 s one to a core.
TEST_JOBS=$((JOBS * 2))
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT
# Runs ctest in a build folder, keeping its output for the closing summary.
# CTEST may carry a launcher in front of ctest.
CTEST=ctest
# When a test fails, its output is printed again at the end, where the last
# lines of a long log still show it.
run_ctest() {
  local dir=$1; shift
  local log="$LOGS/$(basename "$dir").log"
  # Each test program writes its results there (tests/CMakeLists.txt).
  rm -rf "$dir/test-results"
  if ! (cd "$dir" && $CTEST --output-on-failure -j"$TEST_JOBS" "$@") 2>&1 | tee "$log"; then
    echo "== the output of the failed tests in $dir once more"
    awk '/\*\*\*(Failed|Exception|Timeout)|\*\*\*Not Run|Subprocess aborted|SEGFAULT|Child aborted/ { show = 1 }
         /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* (Passed|Not Run)/ { show = 0 }
         show' "$log" | tail -n 400
    grep -A 20 '^The following tests FAILED' "$log" || true
    return 1
  fi
  count_cases "$dir"
}

# The test cases the stage's programs ran, from their XML reports: ctest
# counts a program as one test.
CASES_PASSED=0
CASES_FAILED=0
count_cases() {
  local counts
  counts=$( (cat "$1"/test-results/*.xml 2>/dev/null || true) | awk '
    /<testsuites / {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^tests="/) { v = $i; gsub(/[^0-9]/, "", v); run += v }
        if ($i ~ /^failures="/) { v = $i; gsub(/[^0-9]/, "", v); bad += v }
        if ($i ~ /^disabled="/) { v = $i; gsub(/[^0-9]/, "", v); run -= v }
      }
    }
    /result="skipped"/ { skipped++ }
    END { printf "%d %d %d", run - bad - skipped, bad, skipped }')
  read -r passed failed skipped <<<"$counts"
  echo "== $1: $passed test cases passed, $failed failed, $skipped skipped"
  CASES_PASSED=$((CASES_PASSED + passed))
  CASES_FAILED=$((CASES_FAILED + failed))
}

# Each stage's CPU time (user + system of everything it ran, from the shell's
# count of its finished children), printed as the stage ends: on a busy
# machine the run's wall time follows its CPU time, and this says which stage
# to look at.
CPU_LAST=0
stage_cpu() {
  local now
  # times in this shell, not in a command substitution's subshell.
  times >"$LOGS/times"
  now=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); n += a[1] * 60 + a[2] } printf "%.0f", n }' "$LOGS/times")
  echo "== $1: $((now - CPU_LAST)) s of CPU (user + system; $now s so far)"
  CPU_LAST=$now
}

# The compiler, ccache and the debug information, as the game's build has them.
source tools/build-settings.sh

stage_cpu "dependencies"
echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER[@]}" "${LAUNCHER[@]}" "${DEBUG_LINES[@]}" >/dev/null
cmake --build build -j"$BUILD_JOBS"
stage_cpu "plain build"
run_ctest build --timeout 300
stage_cpu "plain tests"

echo "== address + undefined-behaviour sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON "${COMPILER[@]}" "${LAUNCHER[@]}" "${DEBUG_LINES[@]}" >/dev/null
cmake --build build-asan -j"$BUILD_JOBS"
stage_cpu "address + undefined-behaviour sanitizer build"
run_ctest build-asan --timeout 600
stage_cpu "address + undefined-behaviour sanitizer tests"

echo "== thread sanitizer (tests of concurrent use)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_TSAN=ON -DZK_BENCH=OFF -DZK_THREAD_TESTS_ONLY=ON \
  "${COMPILER[@]}" "${LAUNCHER[@]}" "${DEBUG_LINES[@]}" >/dev/null
cmake --build build-tsan -j"$BUILD_JOBS"
stage_cpu "thread sanitizer build"
# ThreadSanitizer's memory layout needs address-space randomisation off.
# (The programs of that build run their *ConcurrencyTest suites alone.)
CTEST="setarch $(uname -m) -R ctest" run_ctest build-tsan --timeout 600
stage_cpu "thread sanitizer tests"

echo "== fuzz targets"
# A few seconds each on the seed corpus; tools/fuzz-all.sh with a longer time
# is the real campaign.
if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  ZK_FUZZ_OUT="$LOGS/fuzz" ZK_FUZZ_OPT=-O1 bash tools/fuzz-all.sh 5 "$JOBS"
  stage_cpu "fuzz build and runs"
fi
passed=0; failed=0
for log in "$LOGS"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  [ -n "$line" ] || continue
  total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
  bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
  passed=$((passed + total - bad)); failed=$((failed + bad))
done
echo "all test stages passed"
echo "ctest: $passed passed, $failed failed"
echo "test cases: $CASES_PASSED passed, $CASES_FAILED failed"
