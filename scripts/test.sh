#!/usr/bin/env bash
# Builds both targets and runs every test: natively, natively under ASan and
# UBSan, and the Windows build under Wine with a private display; then a
# short fuzz run of each target, and the release archives, unpacked and loaded.
# Warnings are errors here, in CI's build, and not in the presets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

for preset in native sanitize; do
  echo "=== $preset ==="
  cmake --preset "$preset" -DCORVALITH_WERROR=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "=== win32 (under Wine) ==="
cmake --preset win32 -DCORVALITH_WERROR=ON >/dev/null
cmake --build --preset win32
scripts/with-display.sh ctest --preset win32

echo "=== fuzz (a short run of each target; fuzz/run.sh runs them longer) ==="
fuzz/run.sh all 20

echo "=== release (both archives, unpacked and loaded) ==="
scripts/release.sh
scripts/with-display.sh tests/release/check.sh
