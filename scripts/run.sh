#!/usr/bin/env bash
# Sets up, builds and starts Quillsnap.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_BUILD_TESTS=OFF
cmake --build build
exec ./build/bin/quillsnap "$@"
