#!/bin/sh
# corvalith-host as a script sees it: exit statuses and one-line errors.
# Usage: cli_test.sh HOST NOT_A_PLUGIN PLUGIN [EMULATOR]
host="$1"
not_a_plugin="$2"
host_library="$3"
emulator="${4:-}"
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
config=$(path "$work/config")

# Help on every command, -h and --help alike, before anything is loaded.
# (sendmail's -h is PROGRAM's: sendmail_test.sh.)
for words in "--help" "-h" "info --help" "info -h" "config --help" "config -h" "translate --help" "translate -h" \
             "translate --help IN OUT" "sendmail --help" "signature --help" "signature -h"; do
  # shellcheck disable=SC2086 # the words are split on purpose
  exit_is "$words" 0 "$(run --config-dir "$config" $words </dev/null)"
  grep -q '^usage: corvalith-host' "$work/out" || fail "$words: no help text"
  [ ! -s "$work/err" ] || fail "$words: stderr is not empty"
done
[ ! -e "$work/config/Corvalith" ] || fail "help started the plug-in"

# Option errors read the same on every system, wherever the option stands.
program_usage='usage: corvalith-host [OPTIONS] COMMAND [ARGS] (try --help)'
while IFS='|' read -r words message; do
  # shellcheck disable=SC2086
  exit_is "$words" 2 "$(run $words </dev/null)"
  [ "$(tr -d '\r' <"$work/err")" = "corvalith-host: $message" ] || fail "$words: stderr is not: $message"
done <<ROWS
--help=x info|--help=x: the option takes no value; $program_usage
--version=1 info|--version=1: the option takes no value; $program_usage
info --help=x|--help=x: the option takes no value; usage: corvalith-host [OPTIONS] info
translate --lf=1 a b|--lf=1: the option takes no value; usage: corvalith-host [OPTIONS] translate [--pass-through] [--lf] IN OUT
--library|--library needs a value; $program_usage
--library= info|--library needs a value; $program_usage
--config-dir= info|--config-dir needs a value; $program_usage
-x info|unknown option -x; $program_usage
info -x|unknown option -x for info; usage: corvalith-host [OPTIONS] info
info -V|-V goes before the command; usage: corvalith-host [OPTIONS] info
ROWS
# An empty value as an argument of its own, which the rows cannot split out.
exit_is "--config-dir ''" 2 "$(run --config-dir '' info </dev/null)"
[ "$(tr -d '\r' <"$work/err")" = "corvalith-host: --config-dir needs a value; $program_usage" ] ||
  fail "--config-dir '': stderr is not the usage error"

if [ -z "$emulator" ]; then
  # A mail client runs the host without a shell: a leading ~/ is the host's to expand.
  cp "$host_library" "$work/plugin.so"
  exit_is "~/ in --config-dir and --library" 0 "$(HOME="$work" run --config-dir '~/config' --library '~/plugin.so' info)"
  grep -qF "library: $work/plugin.so" "$work/out" || fail "~/ not expanded: $(sed -n 1p "$work/out")"
  grep -qF "start-up with $work/config: 0" "$work/out" || fail "~/ not expanded: $(sed -n 3p "$work/out")"
  # What was printed must have arrived, and a failure to write it is said once.
  printf 'Subject: t\r\n\r\nHello\r\n' >"$work/m.eml"
  for words in "--help" "--version" "--config-dir $work/config info" \
               "--config-dir $work/config translate $work/m.eml -" "--config-dir $work/config translate --lf $work/m.eml -"; do
    # shellcheck disable=SC2086
    exit_is "$words > /dev/full" 6 "$(run_host $words >/dev/full 2>"$work/err"; echo $?)"
    one_line_error 'cannot write standard output: No space left on device'
  done
  # Without --config-dir: $XDG_CONFIG_HOME when it is absolute; a relative
  # one is ignored, for $HOME/.config.
  mkdir -p "$work/home/.config" "$work/cwd/relative"
  exit_is "relative XDG_CONFIG_HOME" 0 "$(cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME=relative run info)"
  grep -qF "start-up with $work/home/.config: 0" "$work/out" || fail "used: $(sed -n 3p "$work/out")"
  [ ! -e "$work/cwd/relative/Corvalith" ] || fail "the relative XDG_CONFIG_HOME was used"
  # A command line that is refused runs nothing, and makes no directory.
  mkdir "$work/untouched-home"
  for words in "info extra" "check extra"; do
    # shellcheck disable=SC2086 # the words are split on purpose
    exit_is "$words" 2 "$(HOME="$work/untouched-home" XDG_CONFIG_HOME= run $words)"
    one_line_error 'takes no arguments'
    [ -z "$(ls -A "$work/untouched-home")" ] || fail "$words made $(ls -A "$work/untouched-home")"
  done
fi

exit_is info 0 "$(run --config-dir "$config" info)"
for line in 'interface version: 2' 'translator count: 1' 'description: Corvalith Plugin, v1.02' \
            'plug-in id: 635' 'flags: 0x00000C14' '  context 0x00000010: 10 (applies)'; do
  grep -qF "$line" "$work/out" || fail "info lacks '$line'"
done
[ -f "$work/config/Corvalith/Corvalith.ini" ] || fail "info did not start the plug-in"

finish "the command line behaves"
