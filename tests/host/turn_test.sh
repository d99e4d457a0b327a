#!/bin/sh
# "In turn" across processes, as a mail client that starts the host for
# every mail gets it: SENDERS processes at once each run `translate` in a
# loop, SENDS in all, over a list of three entries in turn. Every send must
# take the entry after the one sent before it, whichever process sent that:
# from a last index of 0 the entries go b, c, a, b, ..., so each is used
# exactly as often as that order gives (none twice at once, none skipped),
# and the file's last index names the entry sent last; and over a list of
# one entry more than there are sends, each entry once. Then the lists whose
# turn the host must leave alone: random, and one read with a fault.
# Usage: turn_test.sh HOST SENDS SENDERS,... [EMULATOR]
host="$1"
sends="$2"
senders="$3"
emulator="${4:-}"
. "$(dirname "$0")/helpers.sh"

config="$work/config"
settings="$config/Corvalith/Corvalith.ini"
mkdir -p "$config/Corvalith"
for name in a b c; do crlf '-- ' "signature $name" >"$config/Corvalith/$name.txt"; done
crlf 'Subject: turn' '' 'Hello' >"$work/m.eml"
list() { crlf 'Corvalith v1.01 INI' 3 "$1" "$2" a.txt b.txt c.txt >"$settings"; }

# sender ID COUNT: COUNT sends, each output kept as out-ID-N.
sender() {
  i=0
  while [ "$i" -lt "$2" ]; do
    run_host --config-dir "$(path "$config")" translate "$(path "$work/m.eml")" "$(path "$work/out/$1-$i")" \
      2>>"$work/err" || echo "$1-$i" >>"$work/failed"
    i=$((i + 1))
  done
}

# used NAME: how many outputs end with signature NAME.
used() { grep -l "^signature $1" "$work"/out/* 2>/dev/null | wc -l; }

# send_all N: $sends sends from N senders at once, every one a success
# with an output of its own.
send_all() {
  rm -rf "$work/out" "$work/failed" "$work/err"
  mkdir "$work/out"
  each=$((sends / $1))
  s=1
  while [ "$s" -le "$1" ]; do
    # The last sender takes what does not divide evenly.
    [ "$s" -eq "$1" ] && each=$((sends - ($1 - 1) * (sends / $1)))
    sender "$s" "$each" &
    s=$((s + 1))
  done
  wait
  [ -e "$work/failed" ] && fail "sends that failed: $(tr '\n' ' ' <"$work/failed")"
  outputs=$(ls "$work/out" | wc -l)
  [ "$outputs" -eq "$sends" ] || fail "$outputs outputs"
}
last_index() { sed -n 4p "$settings" | tr -d '\r'; }

for n in $(echo "$senders" | tr , ' '); do
  case_name="$n senders, $sends sends"
  failed_before=$failures
  list sequential 0
  send_all "$n"
  # Entry 1 (b) goes first: b, c, a, b, ...
  want_b=$(((sends + 2) / 3))
  want_c=$(((sends + 1) / 3))
  want_a=$((sends / 3))
  got="a $(used a), b $(used b), c $(used c)"
  [ "$got" = "a $want_a, b $want_b, c $want_c" ] || fail "entries used: $got; wanted a $want_a, b $want_b, c $want_c"
  [ "$(last_index)" = "$((sends % 3))" ] || fail "the file's last index is $(last_index), wanted $((sends % 3))"
  [ "$failures" -eq "$failed_before" ] && echo "ok   $case_name: $got, last index $(last_index)"
done

# Two entries: the list comes back to the same bytes after every second
# send, so start-up could read an index that another send has moved on and
# back meanwhile; the hosts' own lock must keep that from happening.
case_name="$n senders, $sends sends over 2 entries"
failed_before=$failures
crlf 'Corvalith v1.01 INI' 2 sequential 0 a.txt b.txt >"$settings"
send_all "$n"
got="a $(used a), b $(used b)"
[ "$got" = "a $((sends / 2)), b $(((sends + 1) / 2))" ] || fail "entries used: $got"
[ "$(last_index)" = "$((sends % 2))" ] || fail "the file's last index is $(last_index), wanted $((sends % 2))"
[ "$failures" -eq "$failed_before" ] && echo "ok   $case_name: $got, last index $(last_index)"

# With one entry more than there are sends, no two sends may share one and
# none may be skipped: entries 1 to SENDS each exactly once, in one pass of
# the list, whatever order the senders took their turns in.
case_name="$n senders, $sends sends over $((sends + 1)) entries"
failed_before=$failures
i=0
: >"$work/entries"
while [ "$i" -le "$sends" ]; do
  crlf '-- ' "signature $i" >"$config/Corvalith/$i.txt"
  echo "$i.txt" >>"$work/entries"
  i=$((i + 1))
done
{ crlf 'Corvalith v1.01 INI' $((sends + 1)) sequential 0; sed 's/$/\r/' "$work/entries"; } >"$settings"
send_all "$n"
cat "$work"/out/* | sed -n 's/^signature \([0-9]*\).*/\1/p' | sort -n >"$work/used"
seq 1 "$sends" >"$work/want-used"
if ! cmp -s "$work/used" "$work/want-used"; then
  sort -u "$work/used" >"$work/used-once"
  sort "$work/want-used" >"$work/want-sorted"
  fail "entries used twice: $(uniq -d "$work/used" | tr '\n' ' '); not used: $(comm -13 "$work/used-once" "$work/want-sorted" | tr '\n' ' ')"
fi
[ "$(last_index)" = "$sends" ] || fail "the file's last index is $(last_index), wanted $sends"
[ "$failures" -eq "$failed_before" ] && echo "ok   $case_name: each once, last index $(last_index)"

# How a send writes the turn: where only the index's digits change in a
# file as the writer writes it, they are written over where they stand (the
# same file, nothing made beside it); a file in any other shape, or an index
# that grows a digit, is saved whole, a new file in its place; the other
# names of a hard-linked list see the new index, and a list behind a
# symbolic link stays behind it. Each row: the case, the list's lines
# before (entries from e0.txt on), whether the file must stay the same
# file, and the lines after.
i=0
while [ "$i" -lt 11 ]; do crlf '-- ' "signature e$i" >"$config/Corvalith/e$i.txt"; i=$((i + 1)); done
turn_row() {
  case_name="$1"
  rm -f "$settings" "$config/Corvalith/other-name.ini"
  case $3 in
    symlinked) printf '%b' "$2" >"$config/Corvalith/other-name.ini" && ln -s other-name.ini "$settings" ;;
    *) printf '%b' "$2" >"$settings" ;;
  esac
  [ "$3" = linked ] && ln "$settings" "$config/Corvalith/other-name.ini"
  ls -A "$config/Corvalith" >"$work/names-before"
  inode=$(stat -L -c %i "$settings")
  run_host --config-dir "$(path "$config")" translate "$(path "$work/m.eml")" "$(path "$work/o.eml")" 2>"$work/err" ||
    fail "exit $?"
  printf '%b' "$5" >"$work/want"
  same "$settings" "$work/want"
  case $4 in
    same) [ "$(stat -L -c %i "$settings")" = "$inode" ] || fail "the list was saved whole, not written over in place" ;;
    new) [ "$(stat -L -c %i "$settings")" != "$inode" ] || fail "the list was written over in place" ;;
  esac
  [ "$3" = alone ] || same "$config/Corvalith/other-name.ini" "$work/want"
  [ "$3" = symlinked ] && { [ -L "$settings" ] || fail "the link was replaced by a file"; }
  ls -A "$config/Corvalith" >"$work/names-after"
  same "$work/names-after" "$work/names-before"
}
head3='Corvalith v1.01 INI\r\n3\r\nsequential\r\n'
entries3='e0.txt\r\ne1.txt\r\ne2.txt\r\n'
turn_row "index 0 to 1" "${head3}0\r\n$entries3" alone same "${head3}1\r\n$entries3"
turn_row "index 2 back to 0" "${head3}2\r\n$entries3" alone same "${head3}0\r\n$entries3"
turn_row "hard-linked list" "${head3}0\r\n$entries3" linked same "${head3}1\r\n$entries3"
turn_row "list behind a symbolic link" "${head3}0\r\n$entries3" symlinked same "${head3}1\r\n$entries3"
entries11='e0.txt\r\ne1.txt\r\ne2.txt\r\ne3.txt\r\ne4.txt\r\ne5.txt\r\ne6.txt\r\ne7.txt\r\ne8.txt\r\ne9.txt\r\ne10.txt\r\n'
turn_row "index 9 to 10" "Corvalith v1.01 INI\r\n11\r\nsequential\r\n9\r\n$entries11" alone new \
  "Corvalith v1.01 INI\r\n11\r\nsequential\r\n10\r\n$entries11"
turn_row "lines ended by LF alone" "Corvalith v1.01 INI\n3\nsequential\n0\ne0.txt\ne1.txt\ne2.txt\n" alone new \
  "${head3}1\r\n$entries3"
grep -q '^signature e1' "$work/o.eml" || fail "sent $(grep '^signature' "$work/o.eml"), not e1"

# A list chosen at random keeps its bytes; so does one whose last index
# could not be read, which only the dialog may rewrite (not under Wine:
# the plug-in says so in a message box there, which would wait for a user).
faulty="sequential x"
[ -n "$emulator" ] && faulty=
for mode_index in "random 1" ${faulty:+"$faulty"}; do
  case_name="$mode_index"
  list $mode_index
  cp "$settings" "$work/before"
  run_host --config-dir "$(path "$config")" translate "$(path "$work/m.eml")" "$(path "$work/o.eml")" 2>"$work/err"
  same "$settings" "$work/before"
done

finish "the turn goes on across processes"
