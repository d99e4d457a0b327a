#!/bin/sh
# `corvalith-host check` on a table of broken lists: each case writes a
# settings file and its signature files, and check must print exactly the
# problems given, one a line, exit 7 when there is one and 0 when there is
# none, and leave every file as it was (nothing created, upgraded or
# rewritten). Then the FIFO that used to hang a send: translate refuses it
# at once, sendmail sends the message unchanged with a warning. Under Wine
# (an EMULATOR given) only the statuses and the number of lines are held,
# the FIFO is left out and Windows' NUL device comes in.
# Usage: check_test.sh HOST [EMULATOR]
host="$1"
emulator="${2:-}"
. "$(dirname "$0")/helpers.sh"

config="$work/config"
sigdir="$config/Corvalith"
# The paths as check shows them: $C for the configuration directory.
C="$config"

# setup LINES...: a fresh configuration whose settings file holds LINES
# (CR LF), with three good signature files beside it.
setup() {
  rm -rf "$config" "$work/elsewhere"
  mkdir -p "$sigdir" "$work/elsewhere"
  crlf '-- ' 'Ana Lima' 'Lisboa, Portugal' >"$sigdir/good.txt"
  crlf '-- ' 'Zoë Ünal' >"$sigdir/utf8.txt"
  crlf '-- ' 'elsewhere' >"$work/elsewhere/full.txt"
  [ "$#" -eq 0 ] || crlf "$@" >"$sigdir/Corvalith.ini"
}

# Every file and directory of the case, with its mode, size and time of
# change, and each file's checksum.
files_now() {
  (cd "$work" && find config elsewhere -exec ls -ld --time-style=+%s.%N {} + && find config elsewhere -type f -exec cksum {} + 2>&1)
}

# check_case NAME STATUS: runs check on the configuration and compares its
# output with the lines on standard input ($C expanded), and the files
# before and after.
check_case() {
  case_name="$1"
  files_now >"$work/before"
  sed "s|\$C|$C|g" >"$work/want"
  # Bounded: a FIFO must not hold it.
  timeout 60 ${emulator:-} "$host" --config-dir "$(path "$config")" check >"$work/out.raw" 2>"$work/err"
  exit_is "$1" "$2" $?
  tr -d '\r' <"$work/out.raw" >"$work/out"
  if [ -z "$emulator" ]; then
    cmp -s "$work/out" "$work/want" || { fail "output differs"; diff "$work/want" "$work/out"; }
  else
    [ "$(wc -l <"$work/out")" -eq "$(wc -l <"$work/want")" ] || fail "not $(wc -l <"$work/want") lines: $(cat "$work/out")"
  fi
  files_now >"$work/after"
  cmp -s "$work/before" "$work/after" || { fail "files changed"; diff "$work/before" "$work/after"; }
}

full=$(path "$work/elsewhere/full.txt")
setup 'Corvalith v1.01 INI' 3 sequential 0 good.txt utf8.txt "$full"
check_case "a good list, an entry by its full path" 0 </dev/null

setup
check_case "no settings file" 7 <<'EOF'
$C/Corvalith/Corvalith.ini is missing; the first start-up makes it, with an empty list
the list is empty; a translation adds $C/Corvalith/BOGUS.TXT, made empty when it is missing
EOF

setup 'Corvalith v1.01 INI' 0 random 0
check_case "an empty list" 7 <<'EOF'
the list is empty; a translation adds $C/Corvalith/BOGUS.TXT, made empty when it is missing
EOF

setup 2 good.txt utf8.txt
check_case "the older version" 7 <<'EOF'
$C/Corvalith/Corvalith.ini: the older version, without the header; start-up rewrites it, keeping it as .bak
EOF

setup 'Corvalith v1.01 INI' 2 sequential x good.txt
check_case "a last index that is no number" 7 <<'EOF'
$C/Corvalith/Corvalith.ini: 1 of its values could not be read; start-up says "Error reading INI file" for each
entry 1 of 2 (x): $C/Corvalith/x is missing; a translation creates it empty and adds no signature
EOF

for last in 3 -1; do
  setup 'Corvalith v1.01 INI' 3 sequential "$last" good.txt utf8.txt good.txt
  check_case "last index $last" 7 <<EOF
the last index, $last, names no entry of the 3 (0 to 2)
EOF
done

setup 'Corvalith v1.01 INI' 3 random 0 good.txt gone.txt
check_case "fewer entries than the count, one deleted" 7 <<'EOF'
entry 2 of 3 (gone.txt): $C/Corvalith/gone.txt is missing; a translation creates it empty and adds no signature
entry 3 of 3 is empty (the file names fewer entries than its count); a translation that takes it fails: Bad file name
EOF

if [ -z "$emulator" ]; then
  # The lookup's first attempt joins a full path on: $C/Corvalith//...
  setup 'Corvalith v1.01 INI' 1 random 0 "$work/nowhere/sig.txt"
  check_case "a full path in a directory that does not exist" 7 <<EOF
entry 1 of 1 ($work/nowhere/sig.txt): \$C/Corvalith/$work/nowhere/sig.txt is missing, $work/nowhere/sig.txt is missing; a translation that takes it fails: Bad file name
EOF
fi

setup 'Corvalith v1.01 INI' 4 random 0 empty.txt dashless.txt latin1.txt "$(path "$work/elsewhere")"
: >"$sigdir/empty.txt"
crlf 'Ana Lima' >"$sigdir/dashless.txt"
printf -- '-- \r\nZo\353\r\n' >"$sigdir/latin1.txt"
check_case "empty, no dashes, Latin-1, a directory" 7 <<EOF
entry 1 of 4 (empty.txt): \$C/Corvalith/empty.txt is empty; a translation adds no signature
entry 2 of 4 (dashless.txt): \$C/Corvalith/dashless.txt has no "-- " line, by which mail programs know a signature
entry 3 of 4 (latin1.txt): \$C/Corvalith/latin1.txt is neither ASCII nor UTF-8: byte 0xEB at offset 7
entry 4 of 4 ($work/elsewhere): \$C/Corvalith/$work/elsewhere is missing, $work/elsewhere is not a plain file (a directory, a FIFO or a device); a translation that takes it fails: Bad file name
EOF

# Both pieces are names longer than a file name may be (the first is not
# even tried under the signature directory: that path is over 1023).
long=$(printf '%01500d' 0 | tr 0 s)
first=$(echo "$long" | cut -c1-1023)
rest=$(echo "$long" | cut -c1024-)
setup 'Corvalith v1.01 INI' 2 random 0 "$long"
check_case "an entry of 1500 characters" 7 <<EOF
\$C/Corvalith/Corvalith.ini: line 5 has 1500 characters; it is read 1023 at a time, as 2 entries
entry 1 of 2 ($first): $first cannot be opened; a translation that takes it fails: Bad file name
entry 2 of 2 ($rest): \$C/Corvalith/$rest cannot be opened, $rest cannot be opened; a translation that takes it fails: Bad file name
EOF

if [ "$(id -u)" -ne 0 ] && [ -z "$emulator" ]; then
  setup 'Corvalith v1.01 INI' 1 random 0 good.txt
  chmod 000 "$sigdir/good.txt"
  check_case "a file that cannot be read" 7 <<'EOF'
entry 1 of 1 (good.txt): $C/Corvalith/good.txt cannot be opened, so good.txt is missing; a translation creates it empty and adds no signature
EOF
fi

if [ -z "$emulator" ]; then
  # A FIFO with no writer, by its full path: check, translate and sendmail
  # all come back at once (each is given 10 seconds before it counts as
  # hung).
  setup 'Corvalith v1.01 INI' 1 sequential 0 "$work/elsewhere/fifo"
  mkfifo "$work/elsewhere/fifo"
  check_case "a FIFO" 7 <<EOF
entry 1 of 1 ($work/elsewhere/fifo): \$C/Corvalith/$work/elsewhere/fifo is missing, $work/elsewhere/fifo is not a plain file (a directory, a FIFO or a device); a translation that takes it fails: Bad file name
EOF
  case_name="a FIFO"
  crlf 'Subject: fifo' '' 'Hello' >"$work/m.eml"
  timeout 10 "$host" --config-dir "$config" translate "$work/m.eml" "$work/o.eml" 2>"$work/err"
  exit_is "translate with a FIFO signature" 15 $?
  one_line_error 'translation failed: 5 .*Bad file name'
  printf '#!/bin/sh\ncat >"%s"\n' "$work/sent.eml" >"$work/capture"
  chmod +x "$work/capture"
  timeout 10 "$host" --config-dir "$config" sendmail --sendmail="$work/capture" --crlf <"$work/m.eml" 2>"$work/err"
  exit_is "sendmail with a FIFO signature" 0 $?
  same "$work/sent.eml" "$work/m.eml"
  grep -q 'warning' "$work/err" || fail "sendmail gave no warning"
fi

if [ -n "$emulator" ]; then
  # Windows' NUL device by name is no file to read whole either: refused
  # at once, where it used to give an empty signature.
  setup 'Corvalith v1.01 INI' 1 random 0 NUL
  check_case "the NUL device" 7 <<'EOF'
entry 1 of 1 (NUL): one line
EOF
  case_name="the NUL device"
  crlf 'Subject: nul' '' 'Hello' >"$work/m.eml"
  run_host --config-dir "$(path "$config")" translate "$(path "$work/m.eml")" "$(path "$work/o.eml")" 2>"$work/err"
  exit_is "translate with NUL as the signature" 15 $?
fi

finish "check finds what is wrong with a list"
