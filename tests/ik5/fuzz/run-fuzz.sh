#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each decoder's for SECONDS
# (default 600), seeded with the test fixtures of its format (signature stripped).
# Usage: tests/ik5/fuzz/run-fuzz.sh [SECONDS] [FORMAT...]
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds=${1:-600}
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(jpeg png gif bmp tiff webp heif)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQS_BUILD_FUZZ=ON -DQS_BUILD_BENCH=OFF > /dev/null
targets=()
for f in "${formats[@]}"; do targets+=("ik5_fuzz_$f"); done
cmake --build build-fuzz -j 2 --target "${targets[@]}"
data=tests/ik5/data
declare -A skip=([jpeg]=3 [png]=8 [gif]=6 [bmp]=2 [tiff]=4 [webp]=12 [heif]=12)
declare -A globs=([jpeg]="*.jpg" [png]="*.png" [gif]="*.gif" [bmp]="*.bmp" [tiff]="*.tif"
                  [webp]="*.webp" [heif]="*.heic")
for f in "${formats[@]}"; do
  corpus=build-fuzz/corpus/$f
  mkdir -p "$corpus"
  for seed in $data/${globs[$f]}; do
    tail -c +$((skip[$f] + 1)) "$seed" > "$corpus/seed-$(basename "$seed")"
  done
  echo "== $f: ${seconds}s"
  build-fuzz/bin/ik5_fuzz_$f "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$f-" 2>&1 |
    grep -E "^#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|cov:|ERROR|SUMMARY" |
    tail -4
done
