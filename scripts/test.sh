#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kalvoro with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite; then each fuzz
# target for a bounded time; then the core's suites built for Windows, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALVORO_SANITIZE=ON -DKALVORO_BENCH=OFF -DKALVORO_FORMAT_CHECK=ON
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
# The unit suites first; then the package built and tried as installed, a
# step of its own (label "package") so it does not count in their time.
ctest --test-dir build/test --output-on-failure -j2 --label-exclude package
ctest --test-dir build/test --output-on-failure --label-regex package
# Every fuzz target on its seeds and onwards, 25 s each.
scripts/fuzz.sh 25
# The same core for Windows, under Wine.
scripts/test-windows.sh
