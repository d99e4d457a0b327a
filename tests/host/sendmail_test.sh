#!/bin/sh
# `corvalith-host sendmail` between a mail client and the program that sends
# the mail: a capturing PROGRAM keeps what it was given, arguments and
# message, and exits with the status it is told. Signed and encrypted
# messages, and every failure, must reach it unchanged; last, neomutt in
# batch mode and git send-email send through it, as the README says.
# Usage: sendmail_test.sh HOST EXAMPLES
host="$1"
examples="$2"
. "$(dirname "$0")/helpers.sh"

# Like sendmail, the capture stops at a line holding only "." unless -i or
# -oi is among its arguments. It notes its process, its name, its directory
# and what the temporary directory holds while it runs.
capture="$work/capture"
cat >"$capture" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/sent.args"
echo \$\$ >"$work/sent.pid"
echo "\${0##*/}" >"$work/sent.name"
pwd >"$work/sent.pwd"
ls -A "\$TMPDIR" >"$work/sent.tmp"
dots=yes
for word in "\$@"; do
  case \$word in -i | -oi) dots=no ;; esac
done
if [ \$dots = yes ]; then sed '/^\.\$/Q' >"$work/sent.eml"; else cat >"$work/sent.eml"; fi
[ -z "\${CAPTURE_SIGNAL:-}" ] || kill -"\$CAPTURE_SIGNAL" \$\$
exit \${CAPTURE_STATUS:-0}
EOF
chmod +x "$capture"
# The one run without --config-dir must not touch the user's own settings;
# warnings are logged in $work/state.
mail_scratch "$examples"
log="$work/state/corvalith/corvalith.log"

# send NAME STATUS MESSAGE ARGS...: the message through `sendmail ARGS`
# with the settings in $config ($work/config when unset), as
# a file on standard input (neomutt gives one), or through a pipe when
# $piped is set (git send-email uses one).
send() {
  case_name="$1"; want="$2"; message="$3"; shift 3
  rm -f "$work/sent.args" "$work/sent.eml" "$work/sent.pid" "$work/sent.tmp"
  # As run_host does, but the host itself in the background, for its process.
  [ -z "${pinned:-}" ] || pinned_list_to "$pinned"
  if [ -n "${piped:-}" ]; then
    cat "$message" | "$host" --config-dir "${config:-$work/config}" sendmail "$@" >"$work/out" 2>"$work/err" &
  else
    "$host" --config-dir "${config:-$work/config}" sendmail "$@" <"$message" >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  wait "$pid"
  got=$?
  [ "$got" = "$want" ] || fail "exit $got, expected $want"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "temporary files left: $(ls -A "$TMPDIR")"
  # The host became PROGRAM: one process, and nothing of the host's in the
  # temporary directory while PROGRAM ran.
  if [ -e "$work/sent.pid" ]; then
    [ "$(cat "$work/sent.pid")" = "$pid" ] || fail "PROGRAM ran as a process of its own"
    [ ! -s "$work/sent.tmp" ] || fail "while PROGRAM ran, the temporary directory held $(cat "$work/sent.tmp")"
  fi
}
sent_is() { same "$work/sent.eml" "$1"; }
args_are() { [ "$(cat "$work/sent.args")" = "$(printf '%s\n' "$@")" ] || fail "PROGRAM got: $(cat "$work/sent.args")"; }
quiet() { [ ! -s "$work/err" ] || fail "stderr is not empty"; }
# warned [TEXT]: one warning line on stderr, holding TEXT, and the same
# line, dated, last in the log.
warned() {
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^corvalith-host: warning: .*; the message goes out without a signature$' \
    "$work/err" && grep -qF -- "${1:-}" "$work/err" || fail "not one warning line${1:+ holding \"$1\"}"
  [ "$(tail -n 1 "$log" 2>/dev/null | cut -d' ' -f4-)" = "$(sed 's/^corvalith-host: warning: //' "$work/err")" ] ||
    fail "the log's last line is not the warning: $(tail -n 1 "$log" 2>/dev/null)"
}

crlf 'Subject: test' '' 'Hello' >"$work/plain.eml"
# The example list is in turn: a fresh start takes its second file, home.txt.
{ printf 'Subject: test\n\nHello\n\n'; tr -d '\r' <"$work/config/Corvalith/home.txt"; } >"$work/plain.lf"
{ cat "$work/plain.eml"; printf '\r\n'; cat "$work/config/Corvalith/home.txt"; } >"$work/plain.crlf"

for piped in "" yes; do
  send "LF by default, arguments unchanged${piped:+, through a pipe}" 0 "$work/plain.eml" --sendmail="$capture" \
    -oi -f 'a b@example.com' -- bob@example.com
  sent_is "$work/plain.lf"
  args_are -oi -f 'a b@example.com' -- bob@example.com
  quiet
done
piped=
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
# Found but not to be run, or refused by exec itself once the signature is
# in: the client hears of it and keeps the mail.
: >"$work/not-executable"
printf 'no program\n' >"$work/not-a-program"
chmod +x "$work/not-a-program"
while IFS='|' read -r name program error; do
  send "$name" 6 "$work/plain.eml" --sendmail="$program" -oi bob@example.com
  [ ! -e "$work/sent.eml" ] || fail "something was sent"
  one_line_error "^corvalith-host: cannot run $program: $error\$"
done <<ROWS
PROGRAM not in PATH|corvalith-no-such-program|No such file or directory
PROGRAM that may not be run|$work/not-executable|Permission denied
PROGRAM that exec refuses|$work/not-a-program|Exec format error
ROWS

# Empty standard input goes as it is, with a warning: with a signature it
# would be a mail of the signature alone.
: >"$work/empty.eml"
for piped in "" yes; do
  send "empty standard input${piped:+, through a pipe}" 0 "$work/empty.eml" --sendmail="$capture" -oi bob@example.com
  [ -e "$work/sent.eml" ] && [ ! -s "$work/sent.eml" ] || fail "PROGRAM did not get it empty"
  warned "standard input is empty"
done
piped=

# A relative PROGRAM, or a relative PATH entry, is the client's: found from
# the directory the host was started in (start-up moves to the
# configuration directory), where PROGRAM then starts.
mkdir -p "$work/client/bin"
cp "$capture" "$work/client/bin/capture-here"
started_in=$(pwd)
cd "$work/client" || exit 1
send "relative PROGRAM" 0 "$work/plain.eml" --sendmail=bin/capture-here -oi bob@example.com
sent_is "$work/plain.lf"
[ "$(cat "$work/sent.pwd")" = "$work/client" ] || fail "PROGRAM started in $(cat "$work/sent.pwd")"
saved_path=$PATH
PATH="bin:$PATH"
send "relative PATH entry" 0 "$work/plain.eml" --sendmail=capture-here -oi bob@example.com
PATH=$saved_path
sent_is "$work/plain.lf"
# A relative TMPDIR too, with a message that the guard rewrites after
# start-up: a us-ascii part relabelled for a UTF-8 signature.
mkdir "$work/client/tmp" "$work/utf8-config"
cp -r "$examples/config/Corvalith" "$work/utf8-config/"
cp "$(dirname "$0")/../fixtures/sendmail/us-ascii.sig" "$work/utf8-config/Corvalith/home.txt"
TMPDIR=tmp
config="$work/utf8-config"
send "relative TMPDIR" 0 "$(dirname "$0")/../fixtures/sendmail/us-ascii.eml" --sendmail="$work/capture" -oi bob@example.com
config=
TMPDIR="$work/tmp"
quiet
grep -q 'charset=utf-8' "$work/sent.eml" || fail "not the guard's rewriting"
cd "$started_in" || exit 1

# Line ends made LF byte for byte, over several of the host's 256 KiB
# pieces: a body of CRs, LFs and CR LF pairs at random goes out as the
# plug-in wrote it (--crlf), with each CR LF made LF. The plug-in writes
# what stands before the first lone LF where it stands, so the pieces' ends
# fall on a CR LF pair, a lone CR, and a CR before a CR LF pair.
python3 - "$work/random.eml" <<'PY'
import random, re, sys
random.seed(16)
piece = 256 * 1024
tokens = [b"a", b"b", b"\r", b"\r\n"]
data = bytearray(b"Subject: line ends\r\n\r\n")
while len(data) < 3 * piece + 8:
    data += random.choice(tokens)
data[piece - 1 : piece + 2] = b"\r\ny"
data[2 * piece - 1 : 2 * piece + 1] = b"\ry"
data[3 * piece - 1 : 3 * piece + 3] = b"\r\r\ny"
assert not re.search(rb"(?<!\r)\n", data)
data += bytes(random.choices(b"ab\r\n", k=300000))
open(sys.argv[1], "wb").write(data)
PY
send "random line ends, --crlf" 0 "$work/random.eml" --crlf --sendmail="$capture" -oi
quiet
mv "$work/sent.eml" "$work/random.crlf"
send "random line ends" 0 "$work/random.eml" --sendmail="$capture" -oi
quiet
cmp -n $((3 * 262144 + 3)) "$work/random.crlf" "$work/random.eml" || fail "the plug-in moved the pieces' ends"
python3 -c 'import sys; a, b = (open(f, "rb").read() for f in sys.argv[1:]); sys.exit(a.replace(b"\r\n", b"\n") != b)' \
  "$work/random.crlf" "$work/sent.eml" || fail "not the plug-in's output with CR LF made LF"

# Signed and encrypted messages, byte for byte, with a warning that says
# so; each would otherwise take a signature in its text/plain part.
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
  warned "signed or encrypted"
done
# A mixed message whose text comes before anything signed takes the signature.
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
warned

# The signature only where a reader sees it and it breaks nothing: each
# fixture, with a signature file as the one a fresh start takes, goes
# signed, its first text/plain part decoding (Python's email package) to
# its text with the signature after one line break; or it goes byte for
# byte as it came, with a warning naming why.
fixtures="$(dirname "$0")/../fixtures/sendmail"
while read -r name signature outcome words; do
  config="$work/guard-config"
  rm -rf "$config"
  cp -r "$examples/config" "$config"
  [ "$signature" = - ] || cp "$fixtures/$signature" "$config/Corvalith/home.txt"
  send "$name with ${signature#-}" 0 "$fixtures/$name.eml" --sendmail="$capture" -oi bob@example.com
  case $outcome in
    decoded)
      quiet
      python3 "$(dirname "$0")/mail/decode_text_part.py" "$work/sent.eml" >"$work/decoded" || fail "python cannot read it"
      same "$work/decoded" "$fixtures/${signature%.sig}.decoded"
      if grep -q "$(printf '\r')" "$work/sent.eml"; then fail "CR in what sendmail got"; fi
      ;;
    unchanged)
      sent_is "$fixtures/$name.eml"
      warned "$words"
      ;;
  esac
done <<ROWS
quoted-printable quoted-printable.sig decoded
base64 base64.sig decoded
us-ascii us-ascii.sig decoded
latin-1 latin-1.sig decoded
latin-1 latin-1-euro.sig unchanged iso-8859-1
forwarded-signed - unchanged multipart/signed
smime-opaque - unchanged application/pkcs7-mime
smime-enveloped - unchanged application/x-pkcs7-mime
signed-comment - unchanged multipart/signed
ROWS
config=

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
# The MIME guard is a module of its own, which only sendmail loads, and
# only for a mail that is not plain text: the host itself needs no GMime. A
# host whose module is missing (neither beside it nor in ../lib/corvalith)
# or is no guard sends a MIME mail as it came, and the list keeps its turn;
# a plain text mail it signs without the module.
case_name="the host without GMime"
needed=$(readelf -dW "$host") || fail "readelf cannot read the host"
if echo "$needed" | grep -q 'NEEDED.*\(gmime\|glib\)'; then fail "the host links GMime: $needed"; fi
mkdir "$work/no-guard"
cp "$host" "$(dirname "$host")/libcorvalith.so" "$work/no-guard/"
crlf 'Subject: test' 'MIME-Version: 1.0' 'Content-Type: multipart/alternative; boundary="b1"' '' '--b1' \
  'Content-Type: text/plain' '' 'Hello' '--b1' 'Content-Type: text/html' '' '<p>Hello</p>' '--b1--' >"$work/mime.eml"
while IFS='|' read -r case_name module warning; do
  rm -f "$work/no-guard/libcorvalith-mail.so"
  [ -z "$module" ] || cp "$module" "$work/no-guard/libcorvalith-mail.so"
  pinned_list_to "$work/config/Corvalith/Corvalith.ini"
  "$work/no-guard/corvalith-host" --config-dir "$work/config" sendmail --sendmail="$capture" <"$work/mime.eml" \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "exit $status"
  sent_is "$work/mime.eml"
  warned "$warning"
  same "$work/config/Corvalith/Corvalith.ini" "$work/pinned.ini"
  pinned_list_to "$work/config/Corvalith/Corvalith.ini"
  "$work/no-guard/corvalith-host" --config-dir "$work/config" sendmail --sendmail="$capture" <"$work/plain.eml" \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "plain text: exit $status"
  sent_is "$work/plain.lf"
  quiet
done <<ROWS
missing MIME guard module||cannot load the MIME guard: $work/no-guard/../lib/corvalith/libcorvalith-mail.so: cannot open shared object file
a module that is no guard|$(dirname "$host")/libnot_a_plugin.so|$work/no-guard/libcorvalith-mail.so is not the MIME guard of this corvalith-host
ROWS
case_name=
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

# The README's recipes, word for word, with `corvalith-host` on PATH being
# the built host with the capture as its PROGRAM and no other change; the
# settings in the default place, fresh for each.
mkdir -p "$work/bin" "$work/home"
cat >"$work/bin/corvalith-host" <<EOF
#!/bin/sh
case \$1 in
  sendmail) shift; exec "$host" sendmail --sendmail="$capture" "\$@" ;;
  --config-dir) [ "\$3" = sendmail ] || exit 64; dir=\$2; shift 3
    exec "$host" --config-dir "\$dir" sendmail --sendmail="$capture" "\$@" ;;
esac
exit 64
EOF
chmod +x "$work/bin/corvalith-host"
# as_user COMMAND...: COMMAND as a user with the README's set-up would run it.
as_user() {
  rm -rf "$work/home/.config" "$work/sent.args" "$work/sent.eml"
  mkdir -p "$work/home/.config"
  cp -r "$examples/config/Corvalith" "$work/home/.config/"
  HOME="$work/home" XDG_CONFIG_HOME= XDG_STATE_HOME= PATH="${user_bin:-$work/bin}:$PATH" "$@" >"$work/out" 2>"$work/err"
}
signature_lf() { tr -d '\r' <"$examples/config/Corvalith/home.txt"; }

# neomutt and mutt in batch mode. Without -oi a body line holding only "."
# ends the mail at sendmail, signature and all, while the client reports it
# sent: the README's line has -oem -oi, as the clients' own default does.
printf 'Hello Bob\n.\nSee you\n' >"$work/dot.body"
while IFS='|' read -r client name line args outcome; do
  case_name="$client, $name"
  printf '%s\n' "$line" 'set from="Alice <alice@example.com>"' 'set use_envelope_from=yes' 'set copy=no' \
    >"$work/home/muttrc"
  as_user "$client" -n -F "$work/home/muttrc" -s "Lunch" -- bob@example.com <"$work/dot.body" || fail "exit $?"
  # shellcheck disable=SC2086 # the words are split on purpose
  args_are $args
  grep -q '^Subject: Lunch$' "$work/sent.eml" || fail "the header did not arrive"
  case $outcome in
    whole) { cat "$work/dot.body"; echo; signature_lf; } >"$work/want.body" ;;
    cut) printf 'Hello Bob\n' >"$work/want.body" ;;
  esac
  sed '1,/^$/d' "$work/sent.eml" >"$work/sent.body"
  cmp -s "$work/sent.body" "$work/want.body" || { fail "the body"; cat "$work/sent.body"; }
  if grep -q "$(printf '\r')" "$work/sent.eml"; then fail "CR in what sendmail got"; fi
done <<ROWS
neomutt|the README's line|set sendmail="corvalith-host sendmail -oem -oi"|-oem -oi -f alice@example.com -- bob@example.com|whole
neomutt|the line without -oi cuts at the dot|set sendmail="corvalith-host sendmail"|-f alice@example.com -- bob@example.com|cut
mutt|the README's line|set sendmail="corvalith-host sendmail -oem -oi"|-oem -oi -f alice@example.com -- bob@example.com|whole
ROWS

# One list per identity: a send-hook gives the work address its own
# configuration directory; every other address keeps the default one.
case_name="neomutt, send-hook per identity"
cat >"$work/home/muttrc" <<'EOF'
set sendmail="corvalith-host sendmail -oem -oi"
send-hook . 'set sendmail="corvalith-host sendmail -oem -oi"'
send-hook '~f ada@work.example' 'set sendmail="corvalith-host --config-dir $HOME/.config/corvalith-work sendmail -oem -oi"'
set use_envelope_from=yes
set copy=no
EOF
for from in ada@work.example ada@home.example; do
  as_user sh -c 'mkdir -p "$HOME/.config/corvalith-work/Corvalith" &&
    printf "Corvalith v1.01 INI\r\n1\r\nsequential\r\n0\r\nwork.txt\r\n" >"$HOME/.config/corvalith-work/Corvalith/Corvalith.ini" &&
    printf -- "-- \r\nAda, at work\r\n" >"$HOME/.config/corvalith-work/Corvalith/work.txt" &&
    echo Hello | neomutt -n -F "$HOME/muttrc" -e "set from=$1" -s Lunch -- bob@example.com' sh "$from" ||
    fail "neomutt: exit $?"
  args_are -oem -oi -f "$from" -- bob@example.com
  case $from in
    ada@work.example) printf 'Hello\n\n-- \nAda, at work\n' >"$work/want.body" ;;
    *) { printf 'Hello\n\n'; signature_lf; } >"$work/want.body" ;;
  esac
  sed '1,/^$/d' "$work/sent.eml" >"$work/sent.body"
  cmp -s "$work/sent.body" "$work/want.body" || { fail "the body from $from"; cat "$work/sent.body"; }
done

# git send-email with the README's two settings: `git am` applies the mail
# that arrived, and it is signed.
export GIT_CONFIG_NOSYSTEM=1
# send_patch NAME FILE OLD NEW: a commit that changes FILE from OLD to NEW,
# sent to bob and applied; sendemail.sendmailCmd is $sendmail_cmd when set.
send_patch() {
  case_name="git send-email, $1"
  rm -rf "$work/repo" "$work/applied"
  git init -q "$work/repo"
  printf '%s\n' "$3" >"$work/repo/$2"
  git -C "$work/repo" add "$2"
  git -C "$work/repo" -c user.name=Alice -c user.email=alice@example.com commit -qm "Add $2"
  printf '%s\n' "$4" >"$work/repo/$2"
  git -C "$work/repo" -c user.name=Alice -c user.email=alice@example.com commit -qam "Change $2"
  as_user sh -c 'git config --global sendemail.sendmailCmd "$2" &&
    git config --global format.signature "" &&
    git -C "$1" send-email --confirm=never --suppress-cc=all --from="Alice <alice@example.com>" --to=bob@example.com -1' \
    sh "$work/repo" "${sendmail_cmd:-corvalith-host sendmail}" || fail "git send-email: exit $?"
  args_are -i bob@example.com
  git clone -q "$work/repo" "$work/applied"
  git -C "$work/applied" reset -q --hard HEAD~1
  git -C "$work/applied" -c user.name=Bob -c user.email=bob@example.com am -q "$work/sent.eml" >"$work/am.out" 2>&1 ||
    fail "git am: exit $?: $(cat "$work/am.out")"
  printf '%s\n' "$4" >"$work/want"
  same "$work/applied/$2" "$work/want"
}
send_patch "a text file" notes.txt Hello "Hello there"
grep -qxF -- "$(signature_lf | sed -n 2p)" "$work/sent.eml" || fail "no signature"
# The plug-in alone would put the signature inside the quoted fixture: the
# mail goes as git made it, with a warning.
send_patch "a patch to a MIME fixture" fixture.eml \
  "$(printf 'Content-Type: multipart/mixed; boundary="b1"\n\n--b1\nContent-Type: text/plain\n\nHello\n--b1--')" \
  "$(printf 'Content-Type: multipart/mixed; boundary="b1"\n\n--b1\nContent-Type: text/plain\n\nHello there\n--b1--')"
# The log in its default place, with XDG_STATE_HOME unset.
log="$work/home/.local/state/corvalith/corvalith.log"
warned "the plug-in would put the signature elsewhere"
# A user of sendemail.smtpServer has no sendmail: sendmailCmd takes that
# setting's place, naming a program that talks to the server. Here that is
# a capture called msmtp, and corvalith-host the built host itself.
mkdir "$work/msmtp-bin"
ln -s "$host" "$work/msmtp-bin/corvalith-host"
cp "$capture" "$work/msmtp-bin/msmtp"
git config --file "$work/home/.gitconfig" sendemail.smtpServer smtp.example.com
user_bin="$work/msmtp-bin"
sendmail_cmd="corvalith-host sendmail --sendmail=msmtp"
send_patch "sendemail.smtpServer set" notes.txt Hello "Hello there"
[ "$(cat "$work/sent.name")" = msmtp ] || fail "PROGRAM was $(cat "$work/sent.name")"
grep -qxF -- "$(signature_lf | sed -n 2p)" "$work/sent.eml" || fail "no signature"
user_bin=
sendmail_cmd=

finish "sendmail passes every message on"
