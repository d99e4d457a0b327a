#!/bin/sh
# `corvalith-host sendmail` killed at a random moment, by SIGTERM or
# SIGKILL, as a client or a user that gives up might: whatever the moment,
# a status of 0 means that PROGRAM delivered the mail, exactly once, and
# any other that nothing was delivered; nothing is left in the temporary
# directory. The message comes through a pipe, so that the host saves it.
# PROGRAM takes 10 ms and delivers as its last act.
# Usage: sendmail_kill_test.sh HOST EXAMPLES DELIVERY
# KILL_TEST_SEED=N repeats the rounds of an earlier run.
host="$1"
examples="$2"
delivery="$3"
. "$(dirname "$0")/helpers.sh"

mail_scratch "$examples"
box="$work/box"
mkdir "$box"
crlf 'Subject: test' '' 'Hello' >"$work/plain.eml"
# The example list is in turn: a fresh start takes its second file, home.txt.
{ printf 'Subject: test\n\nHello\n\n'; tr -d '\r' <"$work/config/Corvalith/home.txt"; } >"$work/plain.lf"

seed=${KILL_TEST_SEED:-$$}
awk -v seed="$seed" 'BEGIN {
  srand(seed)
  for (i = 0; i < 100; i++) printf "%s %.4f\n", rand() < 0.5 ? "TERM" : "KILL", rand() * 0.03
}' >"$work/rounds"

before=0
during=0
delivered=0
after=0
while read -r signal delay; do
  case_name="SIG$signal after $delay s (seed $seed)"
  rm -f "$box"/*
  # Each round starts from the same list, so that a delivered copy has the
  # signature that a fresh start takes.
  pinned_list_to "$pinned"
  cat "$work/plain.eml" | "$host" --config-dir "$work/config" sendmail --sendmail="$delivery" "$box" 10 2>/dev/null &
  pid=$!
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  status=$?
  # The host is PROGRAM: once its status is known, PROGRAM is gone too. A
  # host that ran PROGRAM and waited would leave it delivering after its
  # own death.
  if [ -s "$box/started" ] && kill -0 "$(cat "$box/started")" 2>/dev/null; then
    fail "PROGRAM still runs after the host ended with status $status"
  fi
  if [ -e "$box/copy" ]; then
    same "$box/copy" "$work/plain.lf"
    if [ "$status" -eq 137 ] && [ "$signal" = KILL ]; then
      # Delivered, then killed before its exit: no program can hold off a
      # SIGKILL, and the mail went once.
      after=$((after + 1))
    else
      delivered=$((delivered + 1))
      [ "$status" -eq 0 ] || fail "delivered, and the host's status is $status"
    fi
  else
    [ "$status" -ne 0 ] || fail "nothing delivered, and the host's status is 0"
    if [ -e "$box/started" ]; then during=$((during + 1)); else before=$((before + 1)); fi
  fi
  [ -z "$(ls -A "$TMPDIR")" ] || fail "left in the temporary directory: $(ls -A "$TMPDIR")"
done <"$work/rounds"

echo "seed $seed: $delivered delivered with status 0; $after killed by SIGKILL just after delivering;" \
  "not delivered, status not 0: $during killed while PROGRAM ran, $before before it started"
finish "a killed sendmail delivers with status 0, or not at all"
