#!/bin/sh
# The man page renders without a warning, and lists the exit statuses that
# --help lists.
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

# Every command that --help lists has its line in the synopsis.
"$host" --help | sed -n '/^commands:/,/^exit status:/p' | sed -n 's/^  \([a-z][a-z]*\).*/\1/p' >"$work/commands"
[ -s "$work/commands" ] || fail "--help lists no command"
sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$work/page" >"$work/synopsis"
while read -r command; do
  grep -Eq "^ *corvalith-host +\[OPTIONS\] +$command\b" "$work/synopsis" || fail "the synopsis lacks $command"
done <"$work/commands"

finish "the man page renders"
