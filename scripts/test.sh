#!/usr/bin/env bash
# Builds both targets and runs every test: natively, natively under ASan and
# UBSan, and the Windows build under Wine with a private display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

for preset in native sanitize; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "=== win32 (under Wine) ==="
cmake --preset win32 >/dev/null
cmake --build --preset win32
scripts/with-display.sh ctest --preset win32
