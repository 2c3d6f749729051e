#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build with warnings
# as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer; and
# the photo and document tests, which run photo pipelines on worker threads,
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_WERROR=ON -DQS_BUILD_BENCH=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

if [ "${QS_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQS_SANITIZE=ON
  cmake --build build-asan -j "$jobs"
  # Qt's font and D-Bus libraries keep a few allocations until exit; the
  # suppressions name only those.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi

if [ "${QS_SKIP_TSAN:-0}" != 1 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_TSAN=ON
  cmake --build build-tsan -j "$jobs" --target photo_tests doc_tests qs_mapi_recorder \
    IK5COM IK5FILE IK5PRINT IK5EFFECT
  for t in photo_tests doc_tests; do
    TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/$t --gtest_brief=1
  done
fi
