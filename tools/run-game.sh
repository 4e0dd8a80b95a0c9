#!/bin/bash
# Installs the dependencies, builds both programs and runs the game from the
# repository root (its content is read from ./media/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/Ombrastel "$@"
