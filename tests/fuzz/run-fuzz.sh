#!/usr/bin/env bash
# Builds the parser fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# (default 600), seeded with the test fixtures where there are some.
# Usage: tests/fuzz/run-fuzz.sh [SECONDS] [TARGET...]
#   targets: profile csv text vcard mailini mail history
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(profile csv text vcard mailini mail history)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQS_BUILD_FUZZ=ON -DQS_BUILD_BENCH=OFF > /dev/null
targets=()
for n in "${names[@]}"; do targets+=("qs_fuzz_$n"); done
cmake --build build-fuzz -j 2 --target "${targets[@]}"
for n in "${names[@]}"; do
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
    grep -E "^#[0-9]+ *DONE|stat::number_of_executed_units|invariant|ERROR|SUMMARY" | tail -5
done
