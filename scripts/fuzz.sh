#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the profile-file fuzz target with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs it for a while.
# Usage: scripts/fuzz.sh [seconds]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
scripts/install-deps.sh --tools
out=build/fuzz
CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVORO_FUZZ=ON \
  -DKALVORO_SANITIZE=ON -DKALVORO_GUI=OFF -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF
cmake --build "$out" --target fuzz_profile
mkdir -p "$out/corpus"
cp -n tests/memory/fuzz_seeds/* "$out/corpus/" 2>/dev/null || true
"$out/bin/fuzz_profile" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$out/" "$out/corpus"
