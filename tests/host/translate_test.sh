#!/bin/sh
# corvalith-host translate on the bundled examples, as a user or a mail
# pipeline runs it: files and standard streams, the exit statuses and the
# one-line errors.
# Usage: translate_test.sh HOST EXAMPLES EXPECTED [EMULATOR]
host="$1"
examples="$2"
expected="$3"
emulator="${4:-}"
. "$(dirname "$0")/helpers.sh"

# A copy of the examples, so that the repository stays as it is.
cp -r "$examples" "$work/examples"
config=$(path "$work/examples/config")
settings="$work/examples/config/Corvalith/Corvalith.ini"
pin_settings "$settings"

for name in plain multipart; do
  message="$work/examples/messages/$name.eml"
  run_host --config-dir "$config" translate "$(path "$message")" "$(path "$work/$name.out")" \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit $status"
  [ -s "$work/out" ] && fail "$name: printed on success"
  same "$work/$name.out" "$expected/$name.eml"

  run_host --config-dir "$config" translate - - <"$message" >"$work/$name.piped" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name through the pipeline: exit $status"
  same "$work/$name.piped" "$expected/$name.eml"
done
# The list is in turn from a last index of 0: the file now names the
# second entry, the one that went out.
sed -n 4p "$settings" | grep -qx '1.' || fail "the last index is not the one sent: $(sed -n 4p "$settings")"

# expect_error NAME STATUS PATTERN GOT: the run ended with STATUS and one
# line of error matching PATTERN.
expect_error() {
  exit_is "$1" "$2" "$4"
  one_line_error "$3"
}

run_host --config-dir "$config" translate "$(path "$work/no-such-dir/in.eml")" "$(path "$work/bad.out")" \
  >"$work/out" 2>"$work/err"
expect_error "message that cannot open" 6 '^corvalith-host: cannot open .*in.eml: No such file or directory$' $?
[ -e "$work/bad.out" ] && fail "a message that cannot open made an output"

# A signature file in a directory that does not exist: the plug-in's own reply.
mkdir -p "$work/lost/Corvalith"
printf 'Corvalith v1.01 INI\r\n1\r\nrandom\r\n0\r\nC:\\no-such-dir\\sig.txt\r\n' >"$work/lost/Corvalith/Corvalith.ini"
printf 'before\r\n' >"$work/before"
cp "$work/before" "$work/bad.out"
run_host --config-dir "$(path "$work/lost")" translate "$(path "$examples/messages/plain.eml")" \
  "$(path "$work/bad.out")" >"$work/out" 2>"$work/err"
expect_error "signature that cannot open" 15 \
  '^corvalith-host: translation failed: 5 .*: Corvalith: Bad file name\. (code 384)$' $?
# OUT is written whole or not at all.
same "$work/bad.out" "$work/before"

printf 'Subject: how to\r\n\r\nWrite boundary="x" in the header.\r\n' >"$work/malformed.eml"
run_host --config-dir "$config" translate - "$(path "$work/malformed.out")" <"$work/malformed.eml" \
  >"$work/out" 2>"$work/err"
expect_error "malformed multipart message" 11 '^corvalith-host: translation failed: 1 (failed)$' $?

run_host --config-dir "$config" translate only-one >"$work/out" 2>"$work/err"
expect_error "translate without OUT" 2 'translate takes IN and OUT' $?

finish "the examples translate"
