#!/bin/bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs every one of them
# for a chosen time, several at once, each on a scratch copy of its seed corpus
# (tests/fuzz/corpus/<name>/). Prints each target's run time, executions and
# result, and ends non-zero when any target found a crash, a leak, a timeout or
# ran out of memory; the input that did it stays in the output folder.
#
#   tools/fuzz-all.sh [seconds per target, default 180] [targets at once, default 4]
#
# ZK_FUZZ_BUILD names another build folder, ZK_FUZZ_OPT the optimisation;
# ZK_FUZZ_OUT keeps the logs and findings in a folder of your choice (default:
# a new one under /tmp); ZK_FUZZ_BUILD_ONLY=1 only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${1:-180}
PARALLEL=${2:-4}
BUILD=${ZK_FUZZ_BUILD:-build-fuzz}
case "$SECONDS_EACH$PARALLEL" in
  *[!0-9]*) echo "usage: $0 [seconds per target] [targets at once]" >&2; exit 2 ;;
esac
[ "$PARALLEL" -ge 1 ] || PARALLEL=1

# The compiler (clang, which libFuzzer needs) and ccache, as the other builds
# have them.
source tools/build-settings.sh
# Line tables are all a finding's report needs of debug information.
# ZK_FUZZ_OPT sets the optimisation (default -O2; CI's short runs take -O1,
# which compiles faster).
FLAGS="${ZK_FUZZ_OPT:--O2} -g1 -DNDEBUG"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_FUZZ=ON "${COMPILER[@]}" "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$FLAGS" >/dev/null
cmake --build "$BUILD" -j"$BUILD_JOBS" >/dev/null
# ZK_FUZZ_BUILD_ONLY: the build alone, no run.
[ -z "${ZK_FUZZ_BUILD_ONLY:-}" ] || exit 0

OUT=${ZK_FUZZ_OUT:-$(mktemp -d /tmp/zk-fuzz-XXXXXX)}
mkdir -p "$OUT"
targets=()
for src in tests/fuzz/*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in tests/fuzz/"
  exit 0
fi

# One target: its own corpus copy and artifact folder; the exit code of the
# fuzzer goes to <name>.rc.
run_target() {
  local name=$1
  local dir="$OUT/$name"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  if [ -d "$ROOT/tests/fuzz/corpus/$name" ]; then
    cp -r "$ROOT/tests/fuzz/corpus/$name"/. "$dir/corpus"/
  fi
  local start=$SECONDS rc=0
  "$ROOT/$BUILD/$name" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/rc"
  echo $((SECONDS - start)) >"$dir/seconds"
}

echo "fuzzing ${#targets[@]} targets for ${SECONDS_EACH} s each, $PARALLEL at once; logs in $OUT"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait || true

failed=0
printf '%-20s %8s %14s  %s\n' target seconds executions result
for name in "${targets[@]}"; do
  dir="$OUT/$name"
  rc=$(cat "$dir/rc" 2>/dev/null || echo 1)
  runs=$(grep -E '^stat::number_of_executed_units:' "$dir/log" | tail -n 1 | awk '{print $2}')
  if [ "$rc" = 0 ]; then
    result=ok
  else
    failed=1
    finding=$(ls "$dir/findings" 2>/dev/null | head -n 1)
    kind=$(grep -Eo 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer): [a-zA-Z-]+' "$dir/log" |
           head -n 1 || true)
    result="FAILED (exit $rc) ${kind:-see $dir/log} ${finding:+-> $dir/findings/$finding}"
  fi
  printf '%-20s %8s %14s  %s\n' "$name" "$(cat "$dir/seconds" 2>/dev/null || echo ?)" "${runs:-?}" "$result"
done
exit "$failed"
