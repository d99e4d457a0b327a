#!/usr/bin/env bash
# Builds the native plug-in and host, and runs them on a copy of the bundled
# example configuration, so the repository itself stays clean.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/config "$work/config"
host=build/native/bin/corvalith-host

echo "\$ corvalith-host --config-dir CONFIG info"
"$host" --config-dir "$work/config" info
