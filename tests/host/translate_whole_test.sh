#!/bin/sh
# translate writes OUT whole or not at all. SIGTERM or SIGKILL at a random
# moment of the translation of an 8 MiB message, ROUNDS rounds (100 unless
# set) in each way of running it: OUT afterwards holds what it held before,
# the whole translation, or with --pass-through the whole message, never
# anything else; standard output, which cannot be taken back, is whole
# whenever the exit status is 0; TMPDIR is empty after every round, and
# nothing is left beside OUT. Then a
# full disk: a 1 MiB tmpfs, in a mount namespace of its own so that it goes
# with the test, leaves OUT as it was and says so.
# Usage: translate_whole_test.sh HOST EXAMPLES
host="$1"
examples="$2"
. "$(dirname "$0")/helpers.sh"
# The rounds run the host from a directory of their own.
case "$host" in /*) ;; *) host="$PWD/$host" ;; esac
rounds="${ROUNDS:-100}"

# is_one_of FILE KIND...: FILE holds the bytes of one of the kinds (old,
# whole, whole-lf, original), or is not there (absent).
is_one_of() {
  file="$1"
  shift
  for kind in "$@"; do
    case "$kind" in
      absent) [ -e "$file" ] || { echo absent; return; } ;;
      old) cmp -s "$file" "$work/old" && { echo old; return; } ;;
      original) cmp -s "$file" "$work/bad.eml" && { echo original; return; } ;;
      whole | whole-lf)
        prefix=want
        [ "$kind" = whole-lf ] && prefix="want-lf"
        for want in "$work/$prefix".*; do cmp -s "$file" "$want" && { echo whole; return; }; done
        ;;
    esac
  done
  echo other
}

# kill_rounds MODE STATUS KINDS ARGS...: ROUNDS runs of `translate ARGS`
# in $work/run (standard input or output from $work/m.eml or to o.eml when
# MODE is stdin or stdout), each sent a signal after a random delay of up
# to 30 ms; each ends with STATUS or of the signal, and OUT is one of KINDS.
kill_rounds() {
  mode="$1"
  finished="$2"
  kinds="$3"
  shift 3
  old=0 whole=0 original=0 absent=0 cut=0 terms=0 kills=0
  case_name="$mode"
  round=0
  while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    if [ "$mode" = new ]; then rm -f "$work/run/o.eml"; else cp "$work/old" "$work/run/o.eml"; fi
    signal=TERM
    [ $((round % 2)) -eq 0 ] && signal=KILL
    delay=$(awk -v seed="$((round * 31 + ${#mode}))" 'BEGIN { srand(seed); printf "%.4f", rand() * 0.03 }')
    case "$mode" in
      stdin) (cd "$work/run" && exec "$host" --config-dir "$work/config" translate "$@" <"$work/m.eml" 2>/dev/null) & ;;
      stdout) (cd "$work/run" && exec "$host" --config-dir "$work/config" translate "$@" >o.eml 2>/dev/null) & ;;
      *) (cd "$work/run" && exec "$host" --config-dir "$work/config" translate "$@" 2>/dev/null) & ;;
    esac
    pid=$!
    sleep "$delay"
    kill -"$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    case "$status" in
      143) terms=$((terms + 1)) ;;
      137) kills=$((kills + 1)) ;;
      "$finished") ;;
      *) fail "round $round (SIG$signal): exit $status" ;;
    esac
    if [ "$mode" = stdout ]; then
      got=$(is_one_of "$work/run/o.eml" whole)
      if [ "$status" -eq 0 ]; then
        [ "$got" = whole ] || fail "round $round: exit 0 with a cut output"
      elif [ "$got" != whole ]; then
        cut=$((cut + 1))
      fi
    else
      # shellcheck disable=SC2086 # the kinds are split on purpose
      got=$(is_one_of "$work/run/o.eml" $kinds)
      [ "$got" = other ] && fail "round $round (SIG$signal after ${delay}s): OUT is $(wc -c <"$work/run/o.eml") bytes of neither"
    fi
    case "$got" in
      old) old=$((old + 1)) ;;
      whole) whole=$((whole + 1)) ;;
      original) original=$((original + 1)) ;;
      absent) absent=$((absent + 1)) ;;
    esac
    left=$(ls -A "$work/tmp")
    [ -z "$left" ] || { fail "round $round (SIG$signal): left in TMPDIR: $left"; find "$work/tmp" -mindepth 1 -delete; }
    # Between its link and its rename the new file has a second name beside
    # OUT, which the process that renames it, out of reach of a kill of the
    # host, takes away a moment after the host is gone.
    for _ in $(seq 50); do
      beside=$(find "$work/run" -mindepth 1 ! -name o.eml ! -name m.eml ! -name bad.eml)
      [ -z "$beside" ] && break
      sleep 0.02
    done
    [ -z "$beside" ] || {
      fail "round $round (SIG$signal): left beside OUT: $beside"
      find "$work/run" -mindepth 1 ! -name o.eml ! -name m.eml ! -name bad.eml -delete
    }
  done
  if [ "$mode" = stdout ]; then
    echo "ok   $mode: $rounds rounds, $terms ended by SIGTERM and $kills by SIGKILL: $whole whole, $cut cut (never with exit 0)"
  else
    echo "ok   $mode: $rounds rounds, $terms ended by SIGTERM and $kills by SIGKILL: OUT $old old, $whole whole, $original original, $absent absent"
  fi
}

# The full-disk cases, run inside a mount namespace of their own.
full_disk() {
  small="$work/small"
  mount -t tmpfs -o size=1m tmpfs "$small" || { echo "SKIP full disk: no tmpfs can be mounted here"; return; }
  printf 'Subject: small\r\n\r\nHello\r\n' >"$work/small.eml"
  case_name="full disk"
  for words in "" "--pass-through" "--lf" "--pass-through --lf"; do
    cp "$work/old" "$small/o.eml"
    # shellcheck disable=SC2086
    "$host" --config-dir "$work/config" translate $words "$work/m.eml" "$small/o.eml" >/dev/null 2>"$work/err"
    exit_is "full disk, translate $words" 6 $?
    one_line_error "^corvalith-host: cannot write $small/o.eml: No space left on device$"
    same "$small/o.eml" "$work/old"
    [ "$(ls -A "$small")" = o.eml ] || fail "left on the full disk: $(ls -A "$small")"
  done
  "$host" --config-dir "$work/config" translate --pass-through - "$small/o.eml" <"$work/bad.eml" >/dev/null 2>"$work/err"
  exit_is "full disk, --pass-through of a failed translation" 6 $?
  one_line_error "^corvalith-host: cannot write $small/o.eml: No space left on device$"
  same "$small/o.eml" "$work/old"
  # A small message still fits: the disk works, only the room was missing.
  "$host" --config-dir "$work/config" translate "$work/small.eml" "$small/o.eml" 2>"$work/err"
  exit_is "a small message on the small disk" 0 $?
  # The scratch files of standard input and output on a full TMPDIR.
  TMPDIR="$small" "$host" --config-dir "$work/config" translate "$work/m.eml" - >"$work/out" 2>"$work/err"
  exit_is "full TMPDIR for standard output" 6 $?
  one_line_error "^corvalith-host: cannot write a temporary file in $small: No space left on device$"
  [ ! -s "$work/out" ] || fail "a cut message reached standard output"
  TMPDIR="$small" "$host" --config-dir "$work/config" translate - "$work/run/o.eml" <"$work/m.eml" 2>"$work/err"
  exit_is "full TMPDIR for standard input" 6 $?
  one_line_error "^corvalith-host: cannot write a temporary file in $small: No space left on device$"
  umount "$small"
}

if [ "${FULL_DISK_INSIDE:-}" = 1 ]; then
  own="$work"
  trap 'rm -rf "$own"' EXIT
  work="$FULL_DISK_WORK"
  mkdir "$work/small"
  full_disk
  [ "$failures" -eq 0 ]
  exit
fi

mkdir "$work/run" "$work/tmp"
cp -r "$examples/config" "$work/config"
TMPDIR="$work/tmp"
export TMPDIR

# An 8 MiB message (125000 lines), and one of that size that the plug-in refuses (a
# boundary parameter without a plain-text part).
body() { yes 'A line of the message body, long enough to make the message large.' | head -n 125000 | sed 's/$/\r/'; }
{ printf 'Subject: large\r\n\r\n'; body; } >"$work/m.eml"
{ printf 'Subject: how to\r\n\r\nWrite boundary="x" in the header.\r\n'; body; } >"$work/bad.eml"
printf 'what OUT held before\n' >"$work/old"
# The whole translation with each signature of the list: which one a run
# takes is the turn's business, not this test's.
sed -n '5,$p' "$work/config/Corvalith/Corvalith.ini" | tr -d '\r' >"$work/list"
n=0
while read -r entry; do
  n=$((n + 1))
  { cat "$work/m.eml"; printf '\r\n'; cat "$work/config/Corvalith/$entry"; } >"$work/want.$n"
  tr -d '\r' <"$work/want.$n" >"$work/want-lf.$n"
done <"$work/list"

cp "$work/m.eml" "$work/run/m.eml"
cp "$work/bad.eml" "$work/run/bad.eml"
kill_rounds direct 0 "old whole" m.eml o.eml
# An OUT that is not there yet takes its name in one step, without a name of
# its own on the way: after any kill it is absent or whole.
kill_rounds new 0 "absent whole" m.eml o.eml
kill_rounds lf 0 "old whole-lf" --lf m.eml o.eml
kill_rounds stdin 0 "old whole" - o.eml
kill_rounds pass-through 11 "old original" --pass-through bad.eml o.eml
kill_rounds stdout 0 "" m.eml -

# A mount namespace of the test's own: as root, or as a user mapped to root.
unshare_as=-m
[ "$(id -u)" -eq 0 ] || unshare_as=-rm
if unshare "$unshare_as" true 2>/dev/null; then
  FULL_DISK_INSIDE=1 FULL_DISK_WORK="$work" unshare "$unshare_as" sh "$0" "$host" "$examples" || failures=$((failures + 1))
else
  echo "SKIP full disk: no mount namespace of our own here"
fi

finish "OUT is whole or as it was"
