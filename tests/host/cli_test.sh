#!/bin/sh
# corvalith-host as a script sees it: exit statuses and one-line errors.
# Usage: cli_test.sh HOST NOT_A_PLUGIN [EMULATOR]
host="$1"
not_a_plugin="$2"
emulator="${3:-}"
. "$(dirname "$0")/helpers.sh"

run() {
  run_host "$@" >"$work/out" 2>"$work/err"
  echo $?
}

exit_is help 0 "$(run --help)"
grep -q '^usage: corvalith-host' "$work/out" || fail "help text"

exit_is "no command" 2 "$(run)"
exit_is "unknown option" 2 "$(run --frobnicate info)"
exit_is "unknown command" 2 "$(run frobnicate)"
exit_is "missing option value" 2 "$(run --config-dir)"

exit_is "library missing" 3 "$(run --library "$(path "$work/none.so")" info)"
one_line_error '^corvalith-host: cannot load '

exit_is "not a plug-in" 4 "$(run --library "$(path "$not_a_plugin")" info)"
one_line_error 'has no entry point ems_plugin_init'

mkdir "$work/config"
exit_is info 0 "$(run --config-dir "$(path "$work/config")" info)"
for line in 'interface version: 2' 'translator count: 1' 'description: Corvalith Plugin, v1.02' \
            'plug-in id: 635' 'flags: 0x00000C14' '  context 0x00000010: 10 (applies)'; do
  grep -qF "$line" "$work/out" || fail "info lacks '$line'"
done
[ -f "$work/config/Corvalith/Corvalith.ini" ] || fail "info did not start the plug-in"

finish "the command line behaves"
