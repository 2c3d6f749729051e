#!/usr/bin/env bash
# Builds the parser fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# (default 600), seeded with the test fixtures where there are some. Without target names
# every target runs, each in turn. Each target is built on its own just before it runs, so
# one that does not build is reported and the others still run; builds of two scripts
# running at once (this one and tests/ik5/fuzz/run-fuzz.sh) take turns.
# Usage: tests/fuzz/run-fuzz.sh [SECONDS] [TARGET...]
#   targets: profile csv text vcard mailini mail history instance
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(profile csv text vcard mailini mail history instance)
mkdir -p build-fuzz
build() {
  flock build-fuzz/.build-lock bash -c '
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQS_BUILD_FUZZ=ON -DQS_BUILD_BENCH=OFF > /dev/null &&
    cmake --build build-fuzz -j 2 --target "$1"' build "$1"
}
status=0
for n in "${names[@]}"; do
  if ! build "qs_fuzz_$n" > "build-fuzz/build-$n.log" 2>&1; then
    echo "== $n: does not build (build-fuzz/build-$n.log)"
    status=1
    continue
  fi
  corpus=build-fuzz/corpus/$n
  mkdir -p "$corpus"
  case $n in
    vcard) cp tests/mapi/data/*.vcf "$corpus/" 2>/dev/null || true ;;
    text | profile) printf '[Setup]\r\nWidth=640\r\n[NoteFont]\r\nName=\x8e\xca\x90\x5e\r\n' \
                      > "$corpus/seed.ini" ;;
  esac
  echo "== $n: ${seconds}s"
  { build-fuzz/bin/qs_fuzz_$n "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=30 -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$n-" 2>&1 || true; } |
    { grep -E "^#[0-9]+ *DONE|stat::number_of_executed_units|invariant|ERROR|SUMMARY" || true; } |
    tail -5
done
exit $status
