#!/bin/bash
# Installs the dependencies, builds the game (Ombrastel and Ombrastel_cheats,
# nothing else: media/ ships made) and runs it from the repository root (its
# content is read from ./media/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# The same build settings as tools/test-all.sh, so that a later test run
# reuses what this build made.
source tools/build-settings.sh
echo "== configuring the build in build/ (cmake)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER[@]}" "${LAUNCHER[@]}" "${DEBUG_LINES[@]}" >/dev/null
# The build's steps without the check of the sources' globs that build.ninja
# runs first: cmake has just globbed them, and that check would end a dry run
# before it lists the build (so a built tree looked unbuilt) and stand in the
# counter as [0/2] before the build's own jobs.
echo "include build.ninja" >build/run-game.ninja
LOG=build/run-game-build.log
# What the build would do (a dry run), read whole: a reader that stops early
# would end ninja by SIGPIPE. A dry run that fails leaves the error to the build.
if pending=$(ninja -C build -f run-game.ninja -n Ombrastel Ombrastel_cheats 2>/dev/null) &&
    ! grep -q '^\[1/' <<<"$pending"; then
  echo "== the game is built"
else
  echo "== building the game (build/Ombrastel and build/Ombrastel_cheats)"
  echo "   A first build takes about 4 minutes of CPU time: some 2 to 3 minutes"
  echo "   on two cores, more on a slower or busy machine; later ones rebuild"
  echo "   only what changed."
  echo "   The compiler's output goes to $LOG."
  # One line of progress instead of one line a source.
  if ! ninja -C build -f run-game.ninja -j"$BUILD_JOBS" Ombrastel Ombrastel_cheats 2>&1 | tee "$LOG" |
      bash tools/build-progress.sh; then
    echo "== the build failed; the end of $LOG:" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
fi
exec ./build/Ombrastel "$@"
