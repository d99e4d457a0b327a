#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# TARGET is a name from fuzz/CMakeLists.txt without its fuzz_ prefix
# (settings, ...), or "all" to run each in turn for SECONDS. The fuzz build
# (clang, ASan, UBSan) is made first if needed. The run-time corpus grows in
# fuzz/corpus-work/TARGET, seeded from fuzz/corpus/TARGET; an input that
# breaks a property or trips a sanitizer is saved in
# fuzz/corpus-work/findings/TARGET/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh TARGET|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

targets() { sed -n 's/^corvalith_fuzz_target(fuzz_\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt; }

if [ "$target" = all ]; then
  all=$(targets)
  if [ -z "$all" ]; then
    echo "fuzz/run.sh: no fuzz target found in fuzz/CMakeLists.txt" >&2
    exit 1
  fi
  for t in $all; do "$0" "$t" "$seconds" "$@"; done
  exit 0
fi

if ! targets | grep -qx "$target"; then
  echo "fuzz/run.sh: no target $target (have: $(targets | tr '\n' ' '))" >&2
  exit 2
fi

# Several runs may build at once (the long runs are started side by side).
mkdir -p build
(
  flock 9
  [ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "fuzz_$target" >/dev/null
) 9>build/.fuzz-build.lock

work="$root/fuzz/corpus-work/$target"
findings="$root/fuzz/corpus-work/findings/$target"
mkdir -p "$work" "$findings"
options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=60 -rss_limit_mb=4096
         -artifact_prefix="$findings/")
[ -f "fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
case "$target" in
  translate) options+=(-max_len=16384) ;;
esac

# The targets keep their scratch files in a fresh directory under TMPDIR;
# memory-backed when there is one, since every input is a few file writes.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

# Two runs of a target must not write one log: a run that finds another
# going on (a long run while the tests' short one starts) works on a copy
# of the corpus with a log of its own, both removed afterwards.
log="$root/fuzz/corpus-work/$target.log"
exec 8>"$root/fuzz/corpus-work/$target.lock"
if ! flock -n 8; then
  private=$(mktemp -d)
  trap 'rm -rf "$private"' EXIT
  cp -r "$work/." "$private/" 2>/dev/null || true
  work=$private
  log=$private.log
  trap 'rm -rf "$private" "$private.log"' EXIT
fi
echo "fuzz $target for ${seconds}s (log: ${log#"$root/"})"
status=0
"build/fuzz/bin/fuzz_$target" "${options[@]}" "$@" "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
# The last status line carries the coverage (cov: edges, ft: features).
grep -a -E '^#[0-9]+' "$log" | tail -1 || true
grep -a -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "fuzz $target FAILED (status $status); the input is in fuzz/corpus-work/findings/$target/:" >&2
  grep -a -E 'ERROR|property does not hold|runtime error|SUMMARY' "$log" | head -5 >&2 || true
  exit 1
fi
