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
# A test that runs out of time under Wine is Wine's rare hang at exit
# (tests/README.md) and runs once more; a test that fails does not.
scripts/with-display.sh ctest --preset win32 --repeat after-timeout:2

echo "=== fuzz (a short run of each target; fuzz/run.sh runs them longer) ==="
fuzz/run.sh all 20

echo "=== release (both archives, unpacked and loaded) ==="
scripts/release.sh
scripts/with-display.sh tests/release/check.sh
