# Sourced by the build scripts (run-game.sh, test-all.sh, fuzz-all.sh): the
# settings every build of this tree shares, so that a test run reuses what the
# game's build made.
#
# Clang compiles the engine, the game and the tests in about half the CPU time
# GCC 12 takes (the plain build: 682 s against 1,325 s), and is the compiler
# the fuzz targets need anyway.
COMPILER=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# ccache, when installed, keeps the objects of earlier builds (never required).
# Precompiled headers need its pch sloppiness to be cached at all.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR="$(pwd)"
fi
# Line tables are all the test stages need of debug information (file and
# line in backtraces and sanitizer reports); full debug information doubles
# the optimised build's compile time.
DEBUG_LINES=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")
# Compile jobs: two to a core. A compile hardly waits, but on a busy machine
# the scheduler shares each core among all the processes that can run, and
# one job to a core leaves the build a small part of its cores: the sanitizer
# build's two libraries took 355 s on two cores at a load of 16 to 18 with
# two jobs, 245 s with three and 210 s with four, for the same CPU time. A
# job takes 0.6 GB on average and up to 1.6 GB (a test batch under the
# sanitizers), so there are no more jobs than GB of available memory.
BUILD_JOBS=$(($(nproc) * 2))
MEMORY_GB=$(awk '/^MemAvailable:/ { printf "%d", $2 / 1048576 }' /proc/meminfo 2>/dev/null || true)
if [ -n "$MEMORY_GB" ] && [ "$MEMORY_GB" -lt "$BUILD_JOBS" ]; then
  BUILD_JOBS=$((MEMORY_GB > 1 ? MEMORY_GB : 1))
fi
