#!/bin/sh
# corvalith-host's command lines, each with its exit status, what it prints
# and what it leaves behind: the options, the files it must refuse or leave
# alone, --pass-through and --lf, the errors that name the file and the
# cause, and the temporary files of `-` on every way out. Under Wine (an
# EMULATOR given) the cases that need POSIX signals, /dev/full or a
# relative TMPDIR are left out.
# Usage: command_table_test.sh HOST EXAMPLES [EMULATOR]
host="$1"
examples="$2"
emulator="${3:-}"
. "$(dirname "$0")/helpers.sh"

# run NAME STATUS STDIN ARGS...: runs the host in $work/run and checks the
# exit status; stdout and stderr (without CRs) are kept for the checks after it.
run() {
  case_name="$1"; want="$2"; input="$3"; shift 3
  (cd "$work/run" && run_host "$@") <"$input" >"$work/out" 2>"$work/err.raw"
  got=$?
  tr -d '\r' <"$work/err.raw" >"$work/err"
  [ "$got" = "$want" ] || fail "exit $got, expected $want"
}
err_is() { [ "$(cat "$work/err")" = "$1" ] || fail "stderr is not: $1"; }
err_has() { grep -qF -- "$1" "$work/err" || fail "stderr lacks: $1"; }
out_line() { [ "$(tr -d '\r' <"$work/out" | sed -n "$1")" = "$2" ] || fail "stdout line $1 is not: $2"; }
out_is() { cmp -s "$work/out" "$1" || fail "stdout differs from $1"; }
out_empty() { [ ! -s "$work/out" ] || fail "stdout is not empty"; }
absent() { [ ! -e "$1" ] && [ ! -L "$1" ] || fail "$1 exists"; }
empty_file() { [ -f "$1" ] && [ ! -s "$1" ] || fail "$1 is not an empty file"; }
nothing_in() { [ -z "$(ls -A "$1")" ] || fail "$1 holds $(ls -A "$1")"; }
# Natively the host's temporary files go to TMPDIR; Wine takes the
# prefix's own Temp folder whatever the environment says, and the host's
# files there are corvalith-PID-... (sendmail's directories) and
# corvalith.PID-N.tmp.
no_temp_left() {
  if [ -z "$emulator" ]; then nothing_in "$work/tmp"; return; fi
  left=$(ls -d "$wine_temp"/corvalith-[0-9]* "$wine_temp"/corvalith.[0-9]*.tmp 2>/dev/null)
  [ -z "$left" ] || fail "left behind: $left"
}

mkdir "$work/run" "$work/tmp"
cp -r "$examples/config" "$work/config"
config=$(path "$work/config")
pin_settings "$work/config/Corvalith/Corvalith.ini"
cp "$examples/messages/plain.eml" "$work/run/m.eml"
cp "$work/run/m.eml" "$work/m.orig"
# What the example list gives the first message of a run: the second file, home.txt.
{ cat "$work/m.orig"; printf '\r\n'; cat "$work/config/Corvalith/home.txt"; } >"$work/m.want"
tr -d '\r' <"$work/m.want" >"$work/m.want-lf"
printf 'Subject: how to\r\n\r\nWrite boundary="x" in the header.\r\n' >"$work/run/bad.eml"
cp "$work/run/bad.eml" "$work/bad.orig"
if [ -z "$emulator" ]; then
  TMPDIR="$work/tmp"
  export TMPDIR
else
  wine_temp="$(dirname "$emulator")/wineprefix/drive_c/users/$(id -un)/Temp"
fi

# The program's own options.
run "version" 0 /dev/null --version
out_line 1p "corvalith-host 1.0.0.1"
out_line '$p' "MIT License: see the LICENSE file that comes with this program."
run "help" 0 /dev/null -h
out_line 1p "usage: corvalith-host [OPTIONS] COMMAND [ARGS]"
run "--opt=value" 0 /dev/null --config-dir="$config" info
out_line 2p "interface version: 2"
run "unknown option" 2 /dev/null --frobnicate info
err_is "corvalith-host: unknown option --frobnicate; usage: corvalith-host [OPTIONS] COMMAND [ARGS] (try --help)"
run "value missing" 2 /dev/null --config-dir
one_line_error
run "no command" 2 /dev/null
one_line_error
run "program option after the command" 2 /dev/null info --library "$(path "$work/none.so")"
err_is "corvalith-host: --library goes before the command; usage: corvalith-host [OPTIONS] info"
run "program option with its value after the command" 2 /dev/null info --config-dir=x
err_is "corvalith-host: --config-dir=x goes before the command; usage: corvalith-host [OPTIONS] info"
run "surplus argument" 2 /dev/null --config-dir "$config" info extra
one_line_error

# The configuration directory must exist.
run "missing --config-dir" 6 /dev/null --config-dir "$(path "$work/none")" info
err_has "cannot use the configuration directory "
err_has ": No such file or directory"
absent "$work/none"

# translate's own options, and the operands after --.
run "translate --help" 0 /dev/null --config-dir "$config" translate --help x
out_line 1p "usage: corvalith-host [OPTIONS] COMMAND [ARGS]"
no_temp_left
[ "$(ls "$work/run")" = "$(printf 'bad.eml\nm.eml')" ] || fail "files were made: $(ls "$work/run")"
run "unknown translate option" 2 /dev/null --config-dir "$config" translate --frob m.eml o.eml
err_is "corvalith-host: unknown option --frob for translate; usage: corvalith-host [OPTIONS] translate [--pass-through] [--lf] IN OUT"
absent "$work/run/o.eml"
run "value for a flag" 2 /dev/null --config-dir "$config" translate --pass-through=yes m.eml o.eml
err_has "corvalith-host: --pass-through=yes: the option takes no value; usage:"
absent "$work/run/o.eml"
run "three operands" 2 /dev/null --config-dir "$config" translate m.eml o.eml p.eml
absent "$work/run/o.eml"
cp "$work/m.orig" "$work/run/-dash.eml"
run "-- ends the options" 0 /dev/null --config-dir "$config" translate -- -dash.eml o.eml
same "$work/run/o.eml" "$work/m.want"
rm "$work/run/-dash.eml" "$work/run/o.eml"

# One file as IN and OUT, however it is named, is refused and left alone.
ln -s m.eml "$work/run/symlink.eml"
ln "$work/run/m.eml" "$work/run/hardlink.eml"
for out in m.eml ./m.eml symlink.eml hardlink.eml "$(path "$work/run/m.eml")"; do
  run "same file as $out" 2 /dev/null --config-dir "$config" translate m.eml "$out"
  err_has "corvalith-host: IN and OUT are the same file, $out; usage:"
  same "$work/run/m.eml" "$work/m.orig"
done
rm "$work/run/symlink.eml" "$work/run/hardlink.eml"

# A missing IN is an error, and nothing is made.
run "missing input" 6 /dev/null --config-dir "$config" translate none.eml o.eml
err_is "corvalith-host: cannot open none.eml: No such file or directory"
absent "$work/run/none.eml"
absent "$work/run/o.eml"

# The translation, its failure, and --pass-through.
run "translate a file" 0 /dev/null --config-dir "$config" translate m.eml o.eml
same "$work/run/o.eml" "$work/m.want"
out_empty
# A plain OUT is replaced by a new file, whole: what stood there before,
# longer than the translation, is gone; a link stays and its target gets it.
head -c 100000 /dev/zero >"$work/run/o.eml"
run "OUT longer before" 0 /dev/null --config-dir "$config" translate m.eml o.eml
same "$work/run/o.eml" "$work/m.want"
ln -s o.eml "$work/run/link.eml"
: >"$work/run/o.eml"
run "OUT a symbolic link" 0 /dev/null --config-dir "$config" translate m.eml link.eml
[ -L "$work/run/link.eml" ] || fail "the link was replaced"
same "$work/run/o.eml" "$work/m.want"
rm "$work/run/link.eml"
[ "$(ls -A "$work/run")" = "$(printf 'bad.eml\nm.eml\no.eml')" ] || fail "left beside OUT: $(ls -A "$work/run")"
if [ -z "$emulator" ]; then
  # The new file keeps OUT's mode; one its owner made read-only is refused
  # and left alone, even for root.
  chmod 640 "$work/run/o.eml"
  run "OUT's mode kept" 0 /dev/null --config-dir "$config" translate --lf m.eml o.eml
  [ "$(stat -c %a "$work/run/o.eml")" = 640 ] || fail "mode $(stat -c %a "$work/run/o.eml"), not 640"
  printf 'kept\n' >"$work/kept"
  cp "$work/kept" "$work/run/o.eml"
  chmod 444 "$work/run/o.eml"
  run "OUT read-only" 6 /dev/null --config-dir "$config" translate m.eml o.eml
  err_is "corvalith-host: cannot write o.eml: Permission denied"
  same "$work/run/o.eml" "$work/kept"
  rm -f "$work/run/o.eml"
fi
run "--lf" 0 /dev/null --config-dir "$config" translate --lf m.eml o.eml
same "$work/run/o.eml" "$work/m.want-lf"
# The host copies in 256 KiB pieces: the first ends with the CR of a CR LF
# pair, the second with a lone CR, which stays.
xs() { head -c "$1" /dev/zero | tr '\0' x; }
{ printf 'Subject: t\r\n\r\n'; xs $((262143 - 14)); printf '\r\n'; xs $((524287 - 262145)); printf '\ry\r\n'; } \
  >"$work/run/long.eml"
{ cat "$work/run/long.eml"; printf '\r\n'; cat "$work/config/Corvalith/home.txt"; } | sed 's/\r$//' >"$work/long.want-lf"
run "--lf across chunks" 0 /dev/null --config-dir "$config" translate --lf long.eml o.eml
same "$work/run/o.eml" "$work/long.want-lf"
rm "$work/run/long.eml"
# A lone CR as the very last byte stays.
cp -r "$work/config" "$work/config-cr"
pinned_list_to "$work/config-cr/Corvalith/Corvalith.ini"
printf '\r' >>"$work/config-cr/Corvalith/home.txt"
{ cat "$work/m.want-lf"; printf '\r'; } >"$work/m.want-lf-cr"
run "--lf, a lone CR last" 0 /dev/null --config-dir "$(path "$work/config-cr")" translate --lf m.eml o.eml
same "$work/run/o.eml" "$work/m.want-lf-cr"
# A failure leaves OUT as it was, or as it was not.
printf 'before\n' >"$work/before"
cp "$work/before" "$work/run/o.eml"
run "failure without --pass-through" 11 /dev/null --config-dir "$config" translate bad.eml o.eml
err_is "corvalith-host: translation failed: 1 (failed)"
same "$work/run/o.eml" "$work/before"
run "failure, OUT new" 11 /dev/null --config-dir "$config" translate bad.eml new.eml
absent "$work/run/new.eml"
run "failure with --pass-through" 11 /dev/null --config-dir "$config" translate --pass-through bad.eml o.eml
err_is "corvalith-host: translation failed: 1 (failed)"
same "$work/run/o.eml" "$work/bad.orig"
# --lf is for the translation: the message passed through stays byte for byte.
run "failure with --pass-through and --lf" 11 /dev/null --config-dir "$config" translate --pass-through --lf \
  bad.eml o.eml
same "$work/run/o.eml" "$work/bad.orig"
run "pipeline with --pass-through" 11 "$work/bad.orig" --config-dir "$config" translate --pass-through - -
out_is "$work/bad.orig"
run "pipeline failure without it" 11 "$work/bad.orig" --config-dir "$config" translate - -
out_empty
run "pipeline" 0 "$work/m.orig" --config-dir "$config" translate - -
out_is "$work/m.want"
no_temp_left

# signature: what the next translation adds, with LF line ends: one of the
# list's signatures, exactly (which one is the turn's business).
run "signature" 0 /dev/null --config-dir "$config" signature
signed=""
for entry in work.txt home.txt short.txt; do
  tr -d '\r' <"$work/config/Corvalith/$entry" >"$work/signature.want"
  cmp -s "$work/out" "$work/signature.want" && signed="$entry"
done
[ -n "$signed" ] || fail "printed none of the list's signatures: $(od -c "$work/out" | head -3)"
no_temp_left
run "signature with an operand" 2 /dev/null --config-dir "$config" signature extra
err_is "corvalith-host: signature takes no arguments; usage: corvalith-host [OPTIONS] signature"
# An empty list gives the empty signature; a signature file that cannot
# open, the plug-in's own reply.
mkdir -p "$work/no-list/Corvalith" "$work/lost/Corvalith"
printf 'Corvalith v1.01 INI\r\n0\r\nrandom\r\n0\r\n' >"$work/no-list/Corvalith/Corvalith.ini"
run "signature of an empty list" 0 /dev/null --config-dir "$(path "$work/no-list")" signature
out_empty
printf 'Corvalith v1.01 INI\r\n1\r\nrandom\r\n0\r\nC:\\no-such-dir\\sig.txt\r\n' >"$work/lost/Corvalith/Corvalith.ini"
run "signature that cannot open" 15 /dev/null --config-dir "$(path "$work/lost")" signature
err_is "corvalith-host: translation failed: 5 (a file did not open): Corvalith: Bad file name. (code 384)"
out_empty
no_temp_left

# A bad OUT is named with the cause.
run "OUT in a missing directory" 6 /dev/null --config-dir "$config" translate m.eml "$(path "$work/none/o.eml")"
err_is "corvalith-host: cannot write $(path "$work/none/o.eml"): No such file or directory"
mkdir "$work/run/dir"
run "OUT a directory" 6 /dev/null --config-dir "$config" translate m.eml dir
one_line_error
err_has "corvalith-host: cannot write dir: "
same "$work/run/m.eml" "$work/m.orig"
no_temp_left

if [ -z "$emulator" ]; then
  # Without --config-dir, a Linux user's own: $XDG_CONFIG_HOME, made when missing.
  export XDG_CONFIG_HOME="$work/xdg"
  run "default configuration directory" 0 /dev/null info
  out_line 3p "start-up with $work/xdg: 0 (done)"
  [ -f "$work/xdg/Corvalith/Corvalith.ini" ] || fail "no settings file in \$XDG_CONFIG_HOME"
  unset XDG_CONFIG_HOME

  run "disk full" 6 /dev/null --config-dir "$config" translate m.eml /dev/full
  err_is "corvalith-host: cannot write /dev/full: No space left on device"
  run "disk full with --lf" 6 /dev/null --config-dir "$config" translate --lf m.eml /dev/full
  err_is "corvalith-host: cannot write /dev/full: No space left on device"

  # A standard stream closed when the host starts: no file the host opens
  # takes its number, and reading or writing it fails, with OUT and
  # PROGRAM left alone.
  case_name="standard output closed"
  (cd "$work/run" && exec "$host" --config-dir "$work/config" translate m.eml - >&- 2>"$work/err")
  exit_is "$case_name" 6 $?
  one_line_error "^corvalith-host: cannot write standard output: Bad file descriptor$"
  case_name="standard input closed"
  cp "$work/before" "$work/run/o.eml"
  (cd "$work/run" && exec "$host" --config-dir "$work/config" translate - o.eml <&- 2>"$work/err")
  exit_is "$case_name" 6 $?
  one_line_error "^corvalith-host: cannot read standard input: Bad file descriptor$"
  same "$work/run/o.eml" "$work/before"
  case_name="standard input closed for sendmail"
  printf '#!/bin/sh\ncat >"%s"\n' "$work/sent.eml" >"$work/capture"
  chmod +x "$work/capture"
  "$host" --config-dir "$work/config" sendmail --sendmail="$work/capture" -t <&- 2>"$work/err"
  exit_is "$case_name" 6 $?
  one_line_error "^corvalith-host: cannot read standard input: Bad file descriptor$"
  absent "$work/sent.eml"
  no_temp_left

  # OUT a dangling symbolic link, as a shell's > takes it: the link stays
  # and its target is made, a relative one against the link's directory,
  # at the end of a chain of links. Links that go round are refused.
  mkdir "$work/run/sub"
  ln -s nowhere.eml "$work/run/dangling.eml"
  run "OUT a dangling link" 0 /dev/null --config-dir "$config" translate m.eml dangling.eml
  [ -L "$work/run/dangling.eml" ] || fail "the link was replaced"
  same "$work/run/nowhere.eml" "$work/m.want"
  ln -s sub/link.eml "$work/run/chain.eml"
  ln -s target.eml "$work/run/sub/link.eml"
  run "OUT a chain of links" 0 /dev/null --config-dir "$config" translate m.eml chain.eml
  [ -L "$work/run/chain.eml" ] && [ -L "$work/run/sub/link.eml" ] || fail "a link was replaced"
  same "$work/run/sub/target.eml" "$work/m.want"
  absent "$work/run/target.eml"
  ln -s loop.eml "$work/run/loop.eml"
  run "OUT a link to itself" 6 /dev/null --config-dir "$config" translate m.eml loop.eml
  err_is "corvalith-host: cannot write loop.eml: Too many levels of symbolic links"
  [ "$(readlink "$work/run/loop.eml")" = loop.eml ] || fail "the link was changed"
  rm -r "$work/run/sub" "$work/run/dangling.eml" "$work/run/nowhere.eml" "$work/run/chain.eml" "$work/run/loop.eml"

  # Where a plain `cat > OUT` could write, translate writes too: an OUT that
  # is there and writable, in a directory that refuses a new file beside
  # it, or of another owner that a new file could not be given, is written
  # in place once the translation is whole. A missing OUT in such a
  # directory could not be made by anyone: that directory is named, as the
  # thing to mend. Root may write anywhere: as root the host runs as nobody,
  # from a directory nobody can reach.
  case_name="OUT in a read-only directory"
  as_user=""
  [ "$(id -u)" -eq 0 ] && as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  if [ -n "$as_user" ] && ! command -v setpriv >/dev/null; then
    echo "SKIP $case_name: root, and no setpriv to run as another user"
  else
    shared="$work/shared"
    mkdir -p "$shared/rodir" "$shared/open" "$shared/tmp"
    cp -r "$work/config" "$shared/config"
    cp "$work/m.orig" "$shared/m.eml"
    cp "$work/before" "$shared/rodir/out.eml"
    chmod -R a+rwX "$shared"
    chmod 555 "$shared/rodir"
    chmod 711 "$work"
    # as_nobody OUT: the translation of m.eml into OUT, as that user.
    as_nobody() {
      pinned_list_to "$shared/config/Corvalith/Corvalith.ini"
      # shellcheck disable=SC2086 # the words are split on purpose
      (cd "$shared" && TMPDIR="$shared/tmp" exec $as_user "$host" --config-dir config translate m.eml "$1" 2>"$work/err")
    }
    as_nobody rodir/out.eml
    exit_is "$case_name" 0 $?
    same "$shared/rodir/out.eml" "$work/m.want"
    nothing_in "$shared/tmp"
    case_name="missing OUT in a read-only directory"
    as_nobody rodir/new.eml
    exit_is "$case_name" 6 $?
    one_line_error "^corvalith-host: cannot make a file in $shared/rodir: Permission denied$"
    absent "$shared/rodir/new.eml"
    chmod 755 "$shared/rodir"
    if [ -n "$as_user" ]; then
      # Root's file, which anyone may write, in a directory anyone may write:
      # a new file of nobody's could not take its place as root's.
      case_name="OUT of another owner"
      cp "$work/before" "$shared/open/root.eml"
      chown 0:0 "$shared/open/root.eml"
      chmod 666 "$shared/open/root.eml"
      as_nobody open/root.eml
      exit_is "$case_name" 0 $?
      same "$shared/open/root.eml" "$work/m.want"
      [ "$(stat -c %u:%a "$shared/open/root.eml")" = 0:666 ] || fail "owner or mode changed: $(stat -c %u:%a "$shared/open/root.eml")"
    fi
  fi

  # An IN that is no plain file (a pipe by name, a FIFO) is read once, whole:
  # not a byte of it is lost, translated or passed through.
  run "IN a pipe by name" 0 "$work/m.orig" --config-dir "$config" translate /dev/stdin o.eml
  same "$work/run/o.eml" "$work/m.want"
  run "failed IN a pipe, --pass-through" 11 "$work/bad.orig" --config-dir "$config" translate --pass-through \
    /dev/stdin o.eml
  same "$work/run/o.eml" "$work/bad.orig"
  mkfifo "$work/run/fifo"
  cat "$work/m.orig" >"$work/run/fifo" &
  run "IN a FIFO" 0 /dev/null --config-dir "$config" translate fifo o.eml
  wait
  same "$work/run/o.eml" "$work/m.want"
  rm "$work/run/fifo"
  run "IN a directory" 6 /dev/null --config-dir "$config" translate dir o.eml
  err_is "corvalith-host: cannot read dir: Is a directory"
  no_temp_left

  # A relative TMPDIR, against the directory the host was started in.
  mkdir "$work/run/reltmp"
  TMPDIR=reltmp
  run "relative TMPDIR" 0 "$work/m.orig" --config-dir "$config" translate - -
  TMPDIR="$work/tmp"
  out_is "$work/m.want"
  nothing_in "$work/run/reltmp"
  # No temporary directory to be had: the input to save, or the output to
  # copy, is refused with the cause, before the plug-in runs.
  TMPDIR="$work/no-such-tmp"
  cp "$work/before" "$work/run/o.eml"
  run "no TMPDIR for the input" 6 "$work/m.orig" --config-dir "$config" translate - o.eml
  err_is "corvalith-host: cannot make a temporary file in $work/no-such-tmp: No such file or directory"
  same "$work/run/o.eml" "$work/before"
  run "no TMPDIR for the output" 6 /dev/null --config-dir "$config" translate m.eml -
  err_is "corvalith-host: cannot make a temporary file in $work/no-such-tmp: No such file or directory"
  out_empty
  run "no TMPDIR for the signature" 6 /dev/null --config-dir "$config" signature
  err_is "corvalith-host: cannot make a temporary file in $work/no-such-tmp: No such file or directory"
  out_empty
  TMPDIR="$work/tmp"

  # wait_for_scratch PID: until the host holds a file in TMPDIR, which has
  # no name there (O_TMPFILE shows as "#INODE (deleted)").
  wait_for_scratch() {
    for _ in $(seq 100); do
      ls -l "/proc/$1/fd" 2>/dev/null | grep -qF -- "-> $work/tmp/" && return 0
      sleep 0.05
    done
    fail "the host holds no file in TMPDIR"
  }

  # Any signal while the host waits for standard input, SIGKILL and the
  # ones no handler is set for included: its copy of the message, open in
  # TMPDIR the whole time, never had a name there to leave behind.
  for signal in TERM INT HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ KILL; do
    case_name="SIG$signal"
    rm -f "$work/fifo" && mkfifo "$work/fifo"
    # A shell starts a background job with SIGINT and SIGQUIT ignored; the
    # host keeps what it was given, so the job gets the default back.
    env --default-signal=INT,QUIT "$host" --config-dir "$work/config" translate - - <"$work/fifo" >/dev/null \
      2>"$work/err" &
    pid=$!
    exec 3>"$work/fifo"
    printf 'Subject: partial\r\n' >&3
    wait_for_scratch "$pid"
    nothing_in "$work/tmp"
    kill -"$signal" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    exec 3>&-
    [ "$status" -gt 128 ] || fail "exit $status, not killed by the signal"
    nothing_in "$work/tmp"
  done

  # Started with SIGHUP ignored (nohup), the host keeps it ignored: a hang-up
  # while it waits for its input ends nothing.
  case_name="SIGHUP under nohup"
  rm -f "$work/fifo" && mkfifo "$work/fifo"
  env --ignore-signal=HUP "$host" --config-dir "$work/config" translate - - <"$work/fifo" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/fifo"
  head -c 20 "$work/m.orig" >&3
  wait_for_scratch "$pid"
  kill -HUP "$pid"
  sleep 0.2
  tail -c +21 "$work/m.orig" >&3
  exec 3>&-
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit $status"
  out_is "$work/m.want"
  nothing_in "$work/tmp"

  # SIGKILL just before the new file takes OUT's place (a preloaded rename
  # sends it), while it has a second name beside OUT: the rename, in a
  # process of its own that the kill does not reach, still puts OUT whole
  # in place, and no name stays behind. It ends a moment after the host.
  case_name="SIGKILL as OUT is replaced"
  # The turn's save of the list is a rename of the host's too, which the
  # preload would take for OUT's: a read-only list is not saved.
  pinned_list_to "$work/config/Corvalith/Corvalith.ini"
  chmod a-w "$work/config/Corvalith/Corvalith.ini"
  mkdir "$work/beside"
  cp "$work/before" "$work/beside/o.eml"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$KILL_BEFORE_RENAME" \
    "$host" --config-dir "$work/config" translate "$work/m.orig" "$work/beside/o.eml" 2>"$work/err"
  status=$?
  [ "$status" -eq 137 ] || fail "exit $status, not killed by SIGKILL"
  for _ in $(seq 100); do cmp -s "$work/beside/o.eml" "$work/m.want" && break; sleep 0.02; done
  same "$work/beside/o.eml" "$work/m.want"
  [ "$(ls -A "$work/beside")" = o.eml ] || fail "left beside OUT: $(ls -A "$work/beside")"

  # SIGTERM to the host's whole process group at that moment, as Ctrl-C
  # sends SIGINT: held by both until the rename is done.
  case_name="SIGTERM to the group as OUT is replaced"
  cp "$work/before" "$work/beside/o.eml"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$KILL_BEFORE_RENAME" \
    KILL_BEFORE_RENAME_GROUP=1 setsid -w "$host" --config-dir "$work/config" translate "$work/m.orig" \
    "$work/beside/o.eml" 2>"$work/err"
  status=$?
  [ "$status" -eq 143 ] || fail "exit $status, not ended by SIGTERM"
  same "$work/beside/o.eml" "$work/m.want"
  [ "$(ls -A "$work/beside")" = o.eml ] || fail "left beside OUT: $(ls -A "$work/beside")"
  chmod u+w "$work/config/Corvalith/Corvalith.ini"

  # Started by a parent that ignores SIGCHLD, the host's child that puts OUT
  # in place is reaped before the host can wait for it: OUT itself then says
  # whether the rename was done.
  case_name="SIGCHLD ignored as OUT is replaced"
  cp "$work/before" "$work/beside/o.eml"
  env --ignore-signal=CHLD "$host" --config-dir "$work/config" translate "$work/m.orig" "$work/beside/o.eml" \
    2>"$work/err" || fail "exit $?"
  same "$work/beside/o.eml" "$work/m.want"
  [ "$(ls -A "$work/beside")" = o.eml ] || fail "left beside OUT: $(ls -A "$work/beside")"

  # SIGPIPE: the reader goes away after the first byte of a large output.
  case_name="SIGPIPE"
  { cat "$work/m.orig"; head -c 4000000 /dev/zero | tr '\0' 'x'; } >"$work/large.eml"
  "$host" --config-dir "$work/config" translate - - <"$work/large.eml" 2>"$work/err" | head -c 1 >/dev/null
  nothing_in "$work/tmp"

  # SIGTERM at any moment of a run: while it starts, keeps standard input,
  # translates or writes. Whenever it lands, nothing may stay behind.
  case_name="SIGTERM at any moment"
  for round in $(seq 40); do
    env --default-signal=TERM "$host" --config-dir "$work/config" translate - - <"$work/large.eml" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk "BEGIN { printf \"%.3f\", ($round % 13) * 0.002 }")"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -z "$(ls -A "$work/tmp")" ] || { fail "round $round left $(ls -A "$work/tmp")"; break; }
  done
fi

finish "all command lines behave"
