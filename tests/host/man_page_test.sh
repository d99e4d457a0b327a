#!/bin/sh
# The man page renders without a warning, lists the exit statuses and the
# commands that --help lists, and says what a fresh install holds.
# Usage: man_page_test.sh HOST MANPAGE
host="$1"
page="$2"
. "$(dirname "$0")/helpers.sh"

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/err" || fail "man exited $?"
[ ! -s "$work/err" ] || fail "man warned"
grep -q '^NAME' "$work/page" || fail "nothing rendered"

# The statuses: the numbers in --help's list, and the tags under EXIT STATUS.
"$host" --help | sed -n '/^exit status:/,$p' | sed -n 's/^ *\([0-9][0-9]*\)  .*/\1/p' >"$work/help-statuses"
sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$work/page" | sed -n 's/^ \{7\}\([0-9][0-9]*\) .*/\1/p' >"$work/page-statuses"
[ -s "$work/help-statuses" ] || fail "--help lists no exit status"
cmp -s "$work/help-statuses" "$work/page-statuses" ||
  fail "exit statuses: --help has $(tr '\n' ' ' <"$work/help-statuses"), the man page $(tr '\n' ' ' <"$work/page-statuses")"

# The commands: the names under COMMANDS are those --help lists, in its order.
"$host" --help | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z]*\).*/\1/p' >"$work/help-commands"
sed -n '/^COMMANDS/,/^[A-Z]/p' "$work/page" | sed -n 's/^ \{7\}\([a-z][a-z]*\).*/\1/p' >"$work/page-commands"
[ -s "$work/help-commands" ] || fail "--help lists no command"
cmp -s "$work/help-commands" "$work/page-commands" ||
  fail "commands: --help has $(tr '\n' ' ' <"$work/help-commands"), the man page $(tr '\n' ' ' <"$work/page-commands")"

for section in SETTINGS NOTES BUGS; do
  grep -q "^$section\$" "$work/page" || fail "no $section section"
done

# What the page says a fresh install holds: after the first command, the
# folder with the empty list and the lock; after the first translation of
# an empty list, BOGUS.TXT, empty. Each of them is named in the page.
mkdir "$work/config"
"$host" --config-dir "$work/config" info >/dev/null 2>"$work/err" || fail "info in a fresh directory failed"
[ "$(cd "$work/config" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./Corvalith ./Corvalith/Corvalith.ini ./Corvalith/Corvalith.ini.lock " ] ||
  fail "a fresh directory holds $(cd "$work/config" && find . | tr '\n' ' ')"
printf 'Corvalith v1.01 INI\r\n0\r\nrandom\r\n0\r\n' | cmp -s - "$work/config/Corvalith/Corvalith.ini" ||
  fail "a fresh Corvalith.ini is not the empty list"
printf 'Hello\n' >"$work/message"
"$host" --config-dir "$work/config" translate "$work/message" "$work/out" 2>"$work/err" || fail "translate with the empty list failed"
[ -f "$work/config/Corvalith/BOGUS.TXT" ] && [ ! -s "$work/config/Corvalith/BOGUS.TXT" ] ||
  fail "the empty list's translation made no empty BOGUS.TXT"
# Rendered wide, a paragraph is one line, neither broken nor hyphenated.
LC_ALL=C.UTF-8 MANWIDTH=5000 man -l "$page" >"$work/wide" 2>/dev/null
for name in Corvalith.ini.lock Corvalith.ini.bak Corvalith.ini.journal BOGUS.TXT "Corvalith v1.01 INI, 0, random, 0"; do
  grep -qF "$name" "$work/wide" || fail "the page does not name $name"
done

# The recipe that gives a neomutt ~/.signature its "-- " line, as printed.
recipe=$(grep -F '~/.signature; }' "$work/wide" | sed 's/^ *//')
mkdir -p "$work/home/.config/Corvalith"
printf 'Ada\n' >"$work/home/.signature"
HOME="$work/home" sh -c "$recipe" 2>"$work/err" || fail "the ~/.signature recipe failed: $recipe"
printf -- '-- \nAda\n' | cmp -s - "$work/home/.config/Corvalith/neomutt.txt" || fail "the ~/.signature recipe gave no \"-- \" line"

finish "the man page renders"
