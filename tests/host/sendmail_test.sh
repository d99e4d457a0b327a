#!/bin/sh
# `corvalith-host sendmail` between a mail client and the program that sends
# the mail: a capturing PROGRAM keeps what it was given, arguments and
# message, and exits with the status it is told. Signed and encrypted
# messages, and every failure, must reach it unchanged; last, neomutt in
# batch mode sends a message through it.
# Usage: sendmail_test.sh HOST EXAMPLES
host="$1"
examples="$2"
. "$(dirname "$0")/helpers.sh"

capture="$work/capture"
cat >"$capture" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/sent.args"
cat >"$work/sent.eml"
[ -z "\${CAPTURE_SIGNAL:-}" ] || kill -"\$CAPTURE_SIGNAL" \$\$
exit \${CAPTURE_STATUS:-0}
EOF
chmod +x "$capture"
cp -r "$examples/config" "$work/config"
pin_settings "$work/config/Corvalith/Corvalith.ini"
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
# The one run without --config-dir must not touch the user's own.
export XDG_CONFIG_HOME="$work/xdg"

# send NAME STATUS MESSAGE ARGS...: the message through `sendmail ARGS`.
send() {
  case_name="$1"; want="$2"; message="$3"; shift 3
  rm -f "$work/sent.args" "$work/sent.eml"
  run_host --config-dir "$work/config" sendmail "$@" <"$message" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$want" ] || fail "exit $got, expected $want"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "temporary files left: $(ls -A "$TMPDIR")"
}
sent_is() { same "$work/sent.eml" "$1"; }
args_are() { [ "$(cat "$work/sent.args")" = "$(printf '%s\n' "$@")" ] || fail "PROGRAM got: $(cat "$work/sent.args")"; }
quiet() { [ ! -s "$work/err" ] || fail "stderr is not empty"; }
warned() {
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^corvalith-host: warning: .*; the message goes out without a signature$' \
    "$work/err" || fail "not one warning line"
}

crlf 'Subject: test' '' 'Hello' >"$work/plain.eml"
# The example list is in turn: a fresh start takes its second file, home.txt.
{ printf 'Subject: test\n\nHello\n\n'; tr -d '\r' <"$work/config/Corvalith/home.txt"; } >"$work/plain.lf"
{ cat "$work/plain.eml"; printf '\r\n'; cat "$work/config/Corvalith/home.txt"; } >"$work/plain.crlf"

send "LF by default, arguments unchanged" 0 "$work/plain.eml" --sendmail="$capture" -oi -f 'a b@example.com' -- bob@example.com
sent_is "$work/plain.lf"
args_are -oi -f 'a b@example.com' -- bob@example.com
quiet
send "--crlf, --sendmail PROGRAM, -- kept" 0 "$work/plain.eml" --crlf --sendmail "$capture" -- --crlf -t
sent_is "$work/plain.crlf"
args_are -- --crlf -t
send "options after the first operand are PROGRAM's" 0 "$work/plain.eml" --sendmail="$capture" bob@example.com --crlf
sent_is "$work/plain.lf"
args_are bob@example.com --crlf
# The wrapper's own options are its exact words before any other argument;
# from the first other one on, everything is PROGRAM's, unchanged and in order.
while IFS='|' read -r name words; do
  # shellcheck disable=SC2086 # the words are split on purpose
  send "$name" 0 "$work/plain.eml" --sendmail="$capture" $words
  sent_is "$work/plain.lf"
  # shellcheck disable=SC2086
  args_are $words
  quiet
done <<ROWS
a dash recipient after --|-- -X/path@host
sendmail's hop count, not help|-h 5
not an abbreviation of --sendmail|--send=X
not an abbreviation of --crlf|--cr
neomutt's usual arguments|-oem -oi -- bob@example.com
own words after another argument|-oi --help --crlf --sendmail=x
ROWS
send "--sendmail without a value" 2 "$work/plain.eml" --sendmail
[ ! -e "$work/sent.eml" ] || fail "something was sent"
send "empty PROGRAM" 2 "$work/plain.eml" --sendmail=
[ ! -e "$work/sent.eml" ] || fail "something was sent"
export CAPTURE_STATUS=75
send "PROGRAM's status" 75 "$work/plain.eml" --sendmail="$capture"
unset CAPTURE_STATUS
sent_is "$work/plain.lf"
# A PROGRAM that a signal ended did not send the mail: the status says so, as a shell's would.
export CAPTURE_SIGNAL=TERM
send "PROGRAM killed by a signal" 143 "$work/plain.eml" --sendmail="$capture"
unset CAPTURE_SIGNAL
send "PROGRAM that does not start" 6 "$work/plain.eml" --sendmail="$work/none"
[ "$(cat "$work/err")" = "corvalith-host: cannot run $work/none: No such file or directory" ] || fail "the error"

# Signed and encrypted messages, byte for byte; each would otherwise take a
# signature in its text/plain part.
sealed() {
  crlf "Subject: sealed" "$1" '' '--b1' 'Content-Type: text/plain' '' 'Signed text' '--b1' \
    'Content-Type: application/pgp-signature' '' 'SIGNATURE' '--b1--'
}
n=0
for header in 'Content-Type: multipart/signed; protocol="application/pgp-signature"; boundary="b1"' \
              'content-type: MULTIPART/ENCRYPTED; boundary="b1"' \
              "$(printf 'Content-Type:\r\n\tMultipart/Signed;\r\n boundary="b1"')" \
              'CONTENT-TYPE:multipart/signed;boundary="b1"' \
              'Content-Type: multipart/signed(by gpg); boundary="b1"' \
              "$(printf 'Content-Type: multipart/signed; boundary="b1"\r\nContent-Type: text/plain')"; do
  n=$((n + 1))
  sealed "$header" >"$work/sealed$n.eml"
  send "sealed message $n" 0 "$work/sealed$n.eml" --sendmail="$capture"
  sent_is "$work/sealed$n.eml"
  quiet
done
# Only the top level counts: a signed part inside a mixed message takes the signature.
sealed "$(printf 'Content-Type: multipart/mixed; boundary="b1"\r\nX-Note: multipart/signed')" >"$work/mixed.eml"
send "mixed message" 0 "$work/mixed.eml" --sendmail="$capture"
grep -q '^-- $' "$work/sent.eml" || fail "no signature"
# The header ends at the first empty line, CR LF or LF: a type named in the body does not count.
crlf 'Subject: about signing' '' 'Content-Type: multipart/signed' 'is what a signed mail says.' >"$work/body-type.eml"
send "type in the body" 0 "$work/body-type.eml" --sendmail="$capture"
grep -q '^-- $' "$work/sent.eml" || fail "no signature"
# A message that is all header, its last line unended: that line counts.
printf 'Subject: x\r\nContent-Type: multipart/signed; boundary="b1"' >"$work/header-only.eml"
send "header without a line end" 0 "$work/header-only.eml" --sendmail="$capture"
sent_is "$work/header-only.eml"
quiet

# Every failure sends the message unchanged, with one warning line.
crlf 'Subject: how to' '' 'Write boundary="x" in the header.' >"$work/bad.eml"
send "translation fails" 0 "$work/bad.eml" --sendmail="$capture" bob@example.com
sent_is "$work/bad.eml"
args_are bob@example.com
warned
"$host" --library "$work/none.so" sendmail --sendmail="$capture" <"$work/plain.eml" >"$work/out" 2>"$work/err"
status=$?
case_name="library that does not load"
[ "$status" -eq 0 ] || fail "exit $status"
sent_is "$work/plain.eml"
warned
"$host" --config-dir "$work/none" sendmail --sendmail="$capture" <"$work/plain.eml" >"$work/out" 2>"$work/err"
status=$?
case_name="missing configuration directory"
[ "$status" -eq 0 ] || fail "exit $status"
sent_is "$work/plain.eml"
warned
grep -qF "cannot use the configuration directory" "$work/err" || fail "the warning does not name the directory"

# A process stopped while it holds the settings' lock (a debugger, SIGSTOP):
# the mail still goes out, with its signature, within the plug-in's wait of
# 3 seconds and one more, and the host says that it read without the lock.
case_name="stopped lock holder"
lock="$work/config/Corvalith/Corvalith.ini.lock"
sh -c 'exec 9>"$1"; flock 9; kill -STOP $$' holder "$lock" &
holder=$!
waited=0
while flock -n "$lock" true && [ "$waited" -lt 100 ]; do sleep 0.05; waited=$((waited + 1)); done
started=$(date +%s%N)
send "$case_name" 0 "$work/plain.eml" --sendmail="$capture"
took=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$took" -lt 4000 ] || fail "took $took ms"
sent_is "$work/plain.lf"
grep -q 'read without it' "$work/err" || fail "no notice that the lock was not had"
echo "ok   stopped lock holder: sent after $took ms"
# translate and info start the plug-in the same way.
for command in "translate $work/plain.eml $work/translated.eml" info; do
  case_name="stopped lock holder, $command"
  started=$(date +%s%N)
  # shellcheck disable=SC2086
  "$host" --config-dir "$work/config" $command >"$work/out" 2>"$work/err" || fail "exit $?"
  took=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$took" -lt 4000 ] || fail "took $took ms"
  echo "ok   $case_name: done after $took ms"
done
cmp -s "$work/translated.eml" "$work/plain.crlf" || fail "the translation"
kill -CONT "$holder"; kill "$holder"; wait "$holder" 2>/dev/null

# neomutt in batch mode, with the host as its sendmail.
case_name="neomutt"
mkdir "$work/home"
cat >"$work/muttrc" <<EOF
set sendmail="$host --config-dir $work/config sendmail --sendmail=$capture"
set from="Alice <alice@example.com>"
set use_envelope_from=yes
set copy=no
EOF
: >"$work/err"
pinned_list_to "$work/config/Corvalith/Corvalith.ini"
printf 'Hello Bob\n' | HOME="$work/home" neomutt -n -F "$work/muttrc" -s "Lunch" -- bob@example.com \
  >"$work/out" 2>"$work/err" || fail "neomutt: exit $?"
args_are -f alice@example.com -- bob@example.com
grep -q '^Subject: Lunch$' "$work/sent.eml" || fail "the header did not arrive"
{ printf 'Hello Bob\n\n'; tr -d '\r' <"$work/config/Corvalith/home.txt"; } >"$work/neomutt.body"
sed '1,/^$/d' "$work/sent.eml" >"$work/sent.body"
cmp -s "$work/sent.body" "$work/neomutt.body" || { fail "the body"; cat "$work/sent.body"; }
if grep -q "$(printf '\r')" "$work/sent.eml"; then fail "CR in what sendmail got"; fi

finish "sendmail passes every message on"
