#!/usr/bin/env bash
# Line coverage of the plug-in's code reached by a target's corpus:
#   fuzz/coverage.sh TARGET [CORPUS]
# CORPUS defaults to fuzz/corpus-work/TARGET (what fuzz/run.sh has grown)
# and the seeds. Builds the targets with clang's source coverage in
# build/fuzz-cov, runs each input once and prints llvm-cov's report.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ $# -ge 1 ] || { echo "usage: fuzz/coverage.sh TARGET [CORPUS]" >&2; exit 2; }
target=$1
corpus=${2:-fuzz/corpus-work/$target}
build=build/fuzz-cov
[ -f $build/build.ninja ] || cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCORVALITH_FUZZ=ON -DCORVALITH_TESTS=OFF \
  "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
cmake --build $build --target "fuzz_$target" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=("$root/fuzz/corpus/$target")
[ -d "$corpus" ] && inputs+=("$(cd "$corpus" && pwd)")
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
(cd "$work" && LLVM_PROFILE_FILE="$work/run.profraw" "$root/$build/bin/fuzz_$target" -runs=0 "${inputs[@]}" >/dev/null 2>&1)
llvm-profdata merge -o "$work/run.profdata" "$work/run.profraw"
llvm-cov report "$build/bin/fuzz_$target" -instr-profile="$work/run.profdata" src/core src/plugin
