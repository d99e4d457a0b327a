#!/bin/sh
# corvalith-host as a script sees it: exit statuses and one-line errors.
# Usage: cli_test.sh HOST NOT_A_PLUGIN [EMULATOR]
host="$1"
not_a_plugin="$2"
emulator="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Under Wine the host takes Windows paths: the Z: drive is the Unix root.
path() {
  if [ -n "$emulator" ]; then printf 'Z:%s' "$1" | tr / '\\'; else printf '%s' "$1"; fi
}

run() {
  $emulator "$host" "$@" >"$work/out" 2>"$work/err"
  echo $?
}

expect() {
  name="$1"; want="$2"; got="$3"
  if [ "$want" != "$got" ]; then
    echo "FAIL $name: expected exit $want, got $got"; cat "$work/err"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

one_line_error() {
  name="$1"; pattern="$2"
  if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q "$pattern" "$work/err"; then
    echo "FAIL $name: wanted one line matching '$pattern' on stderr, got:"; cat "$work/err"
    failures=$((failures + 1))
  fi
}

expect help 0 "$(run --help)"
grep -q '^usage: corvalith-host' "$work/out" || { echo "FAIL help text"; failures=$((failures + 1)); }

expect "no command" 2 "$(run)"
expect "unknown option" 2 "$(run --frobnicate info)"
expect "unknown command" 2 "$(run frobnicate)"
expect "missing option value" 2 "$(run --config-dir)"

expect "library missing" 3 "$(run --library "$(path "$work/none.so")" info)"
one_line_error "library missing" '^corvalith-host: cannot load '

expect "not a plug-in" 4 "$(run --library "$(path "$not_a_plugin")" info)"
one_line_error "not a plug-in" 'has no entry point ems_plugin_init'

mkdir "$work/config"
expect info 0 "$(run --config-dir "$(path "$work/config")" info)"
for line in 'interface version: 2' 'translator count: 1' 'description: Corvalith Plugin, v1.02' \
            'plug-in id: 635' 'flags: 0x00000C14' '  context 0x00000010: 10 (applies)'; do
  grep -qF "$line" "$work/out" || { echo "FAIL info lacks '$line'"; failures=$((failures + 1)); }
done
[ -f "$work/config/Corvalith/Corvalith.ini" ] || { echo "FAIL info did not start the plug-in"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
