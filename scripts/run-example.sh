#!/usr/bin/env bash
# Builds the native plug-in and host, and has them add a signature to each
# bundled example message, on a copy of examples/ so that the repository
# itself stays clean.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/. "$work"
host="$PWD/build/native/bin/corvalith-host"

# The list takes its signatures in turn, and the host keeps the turn from one
# run to the next: starting after the last index (home.txt comes first), each
# message gets the next signature.
cd "$work"
for message in messages/*.eml; do
  echo "\$ corvalith-host --config-dir config translate $message -"
  "$host" --config-dir config translate "$message" -
  echo
done
