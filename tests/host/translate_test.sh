#!/bin/sh
# corvalith-host translate on the bundled examples, as a user or a mail
# pipeline runs it: files and standard streams, the exit statuses and the
# one-line errors.
# Usage: translate_test.sh HOST EXAMPLES EXPECTED [EMULATOR]
host="$1"
examples="$2"
expected="$3"
emulator="${4:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Under Wine the host takes Windows paths: the Z: drive is the Unix root.
path() {
  if [ -n "$emulator" ]; then printf 'Z:%s' "$1" | tr / '\\'; else printf '%s' "$1"; fi
}

fail() {
  echo "FAIL $1"; [ -s "$work/err" ] && cat "$work/err"; failures=$((failures + 1))
}

# A copy of the examples, so that the repository stays as it is.
cp -r "$examples" "$work/examples"
config=$(path "$work/examples/config")
settings="$work/examples/config/Corvalith/Corvalith.ini"
cp "$settings" "$work/settings-before"

for name in plain multipart; do
  message="$work/examples/messages/$name.eml"
  $emulator "$host" --config-dir "$config" translate "$(path "$message")" "$(path "$work/$name.out")" \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit $status"
  [ -s "$work/out" ] && fail "$name: printed on success"
  cmp -s "$work/$name.out" "$expected/$name.eml" || fail "$name: output differs from $expected/$name.eml"

  $emulator "$host" --config-dir "$config" translate - - <"$message" >"$work/$name.piped" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name through the pipeline: exit $status"
  cmp -s "$work/$name.piped" "$expected/$name.eml" || fail "$name through the pipeline: output differs"
done
# The choice moved on in memory only.
cmp -s "$settings" "$work/settings-before" || fail "the settings file changed"

expect_error() {
  name="$1"; want="$2"; pattern="$3"; status="$4"
  if [ "$status" -ne "$want" ]; then fail "$name: expected exit $want, got $status"; return; fi
  # Windows ends the line with CR LF.
  tr -d '\r' <"$work/err" >"$work/err.lf"
  if [ "$(wc -l <"$work/err.lf")" -ne 1 ] || ! grep -q "$pattern" "$work/err.lf"; then
    fail "$name: wanted one line matching '$pattern' on stderr"
  else
    echo "ok   $name"
  fi
}

$emulator "$host" --config-dir "$config" translate "$(path "$work/no-such-dir/in.eml")" "$(path "$work/bad.out")" \
  >"$work/out" 2>"$work/err"
expect_error "message that cannot open" 6 '^corvalith-host: cannot open .*in.eml: No such file or directory$' $?
[ -e "$work/bad.out" ] && fail "a message that cannot open made an output"

# A signature file in a directory that does not exist: the plug-in's own reply.
mkdir -p "$work/lost/Corvalith"
printf 'Corvalith v1.01 INI\r\n1\r\nrandom\r\n0\r\nC:\\no-such-dir\\sig.txt\r\n' >"$work/lost/Corvalith/Corvalith.ini"
$emulator "$host" --config-dir "$(path "$work/lost")" translate "$(path "$examples/messages/plain.eml")" \
  "$(path "$work/bad.out")" >"$work/out" 2>"$work/err"
expect_error "signature that cannot open" 15 \
  '^corvalith-host: translation failed: 5 .*: Corvalith: Bad file name\. (code 384)$' $?
[ -f "$work/bad.out" ] && [ ! -s "$work/bad.out" ] || fail "the output of a failed translation is not empty"

printf 'Subject: how to\r\n\r\nWrite boundary="x" in the header.\r\n' >"$work/malformed.eml"
$emulator "$host" --config-dir "$config" translate - "$(path "$work/malformed.out")" <"$work/malformed.eml" \
  >"$work/out" 2>"$work/err"
expect_error "malformed multipart message" 11 '^corvalith-host: translation failed: 1 (failed)$' $?

$emulator "$host" --config-dir "$config" translate only-one >"$work/out" 2>"$work/err"
expect_error "translate without OUT" 2 'translate takes IN and OUT' $?

[ "$failures" -eq 0 ]
