#!/bin/sh
# `corvalith-host config` on Linux: the console dialog with commands piped
# in, from start-up's settings to the file that OK writes. Every run reads a
# finite input, and the end of it is a Cancel, so none can hang.
# Usage: config_console_test.sh HOST
host="$1"
. "$(dirname "$0")/helpers.sh"
ini="$work/config/Corvalith/Corvalith.ini"

mkdir -p "$work/config/Corvalith" "$work/elsewhere"
crlf 'Corvalith v1.01 INI' 2 random 1 b.txt a.txt >"$ini"

printf 'add Work\nadd %s/elsewhere/Home.TXT\nsequential\nok\n' "$work" |
  "$host" --config-dir "$work/config" config >"$work/out" 2>"$work/err" || fail "ok: exit $?"
grep -qF '  Last signature: a.txt' "$work/out" || fail "ok: the last signature is not shown"
grep -qF 'Saved 4 signatures, chosen in turn.' "$work/out" || fail "ok: does not say what it saved"
crlf 'Corvalith v1.01 INI' 4 sequential 1 "$(printf '%s/elsewhere/home.txt' "$work" | tr 'A-Z' 'a-z')" \
  a.txt b.txt work.txt >"$work/want"
same "$ini" "$work/want"

cp "$ini" "$work/before"
printf 'remove 1\nremove 1\n' | "$host" --config-dir "$work/config" config >"$work/out" 2>&1 || fail "eof: exit $?"
grep -qF '(end of input: Cancel)' "$work/out" || fail "eof: not taken as Cancel"
same "$ini" "$work/before"

# The Open prompt names the directory as the shell spells it, and a
# command in answer to it stays a command.
printf 'add\nquit\n' | "$host" --config-dir "$work/config" config >"$work/out" 2>&1 || fail "quit: exit $?"
grep -qF "Open: a file in $work/config/Corvalith or a full path" "$work/out" || fail "the prompt's directory: $(cat "$work/out")"
grep -qF '(end of input: Cancel)' "$work/out" && fail "quit: not taken as Cancel"
same "$ini" "$work/before"

"$host" --config-dir "$work/config" config extra </dev/null >/dev/null 2>&1
[ $? -eq 2 ] || fail "an argument is a usage error"

finish "ok   config on the console"
