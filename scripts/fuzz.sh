#!/usr/bin/env bash
# Builds the profile-file fuzz target with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs it for a while.
# Usage: scripts/fuzz.sh [seconds]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
scripts/install-deps.sh --tools
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. tests/memory/fuzz_profile.cpp platform/ProfileFile.cpp -o "$out/fuzz_profile"
cp -n tests/memory/fuzz_seeds/* "$out/corpus/" 2>/dev/null || true
"$out/fuzz_profile" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$out/" "$out/corpus"
