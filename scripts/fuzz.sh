#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (tests/fuzz/CMakeLists.txt) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each on its seeds
# for a while; a broken rule or a sanitizer's finding fails the run and leaves
# the input in build/fuzz/.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]   (default 180, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
scripts/install-deps.sh --tools
out=build/fuzz
# name, seed folder, longest input
all=(
  "fuzz_profile tests/memory/fuzz_seeds 4096"
  "fuzz_text_encoding tests/fuzz/seeds/fuzz_text_encoding 512"
  "fuzz_wav_file tests/fuzz/seeds/fuzz_wav_file 4096"
  "fuzz_command_line tests/fuzz/seeds/fuzz_command_line 2048"
  "fuzz_instance_request tests/fuzz/seeds/fuzz_instance_request 1200"
)
CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVORO_FUZZ=ON \
  -DKALVORO_SANITIZE=ON -DKALVORO_GUI=OFF -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF >/dev/null
for entry in "${all[@]}"; do
  read -r name seeds maxlen <<<"$entry"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  cmake --build "$out" --target "$name" --parallel 2
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  cp -n "$seeds"/* "$corpus/" 2>/dev/null || true
  echo "== $name: $seconds s"
  "$out/bin/$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/$name-" "$corpus"
done
