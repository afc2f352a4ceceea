#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds an optimised Kalvoro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORO_TESTS=OFF -DKALVORO_BENCH=OFF
cmake --build build/release
exec build/release/bin/kalvoro "$@"
