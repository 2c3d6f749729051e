#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each decoder's for SECONDS
# (default 600), seeded with the test fixtures of its format (signature stripped). Without
# names every target runs, each in turn; each is built on its own just before it runs (a
# target that does not build is reported, the others still run), and builds of two scripts
# running at once take turns.
# `jpegdiff` compares the reduced progressive JPEG decoder with libjpeg's decoding of the
# same scans.
# Usage: tests/ik5/fuzz/run-fuzz.sh [SECONDS] [FORMAT... jpegdiff]
set -euo pipefail
cd "$(dirname "$0")/../../.."
seconds=${1:-600}
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(jpeg png gif bmp tiff webp heif jpegdiff)
mkdir -p build-fuzz
build() {
  flock build-fuzz/.build-lock bash -c '
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQS_BUILD_FUZZ=ON -DQS_BUILD_BENCH=OFF > /dev/null &&
    cmake --build build-fuzz -j 2 --target "$1"' build "$1"
}
data=tests/ik5/data
declare -A skip=([jpeg]=3 [png]=8 [gif]=6 [bmp]=2 [tiff]=4 [webp]=12 [heif]=12 [jpegdiff]=0)
declare -A globs=([jpeg]="*.jpg" [png]="*.png" [gif]="*.gif" [bmp]="*.bmp" [tiff]="*.tif"
                  [webp]="*.webp" [heif]="*.heic" [jpegdiff]="*.jpg")
status=0
for f in "${formats[@]}"; do
  if ! build "ik5_fuzz_$f" > "build-fuzz/build-$f.log" 2>&1; then
    echo "== $f: does not build (build-fuzz/build-$f.log)"
    status=1
    continue
  fi
  corpus=build-fuzz/corpus/$f
  mkdir -p "$corpus"
  for seed in $data/${globs[$f]}; do
    tail -c +$((skip[$f] + 1)) "$seed" > "$corpus/seed-$(basename "$seed")"
  done
  echo "== $f: ${seconds}s"
  # The timeout is generous: sanitizers make a large (allowed) image take seconds, and the
  # machine may be shared. A finding ends that format's run; the next format still runs.
  { build-fuzz/bin/ik5_fuzz_$f "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=60 -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$f-" 2>&1 || true; } |
    { grep -E "^#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" ||
      true; } | tail -5
done
exit $status
