# What the host's test scripts share, sourced by each once it has read its
# arguments (`host`, and `emulator` under Wine, empty natively): a scratch
# directory that goes on exit, the failure count, and the checks.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The host, under the emulator when there is one; with the settings put
# back first when a script has pinned them.
run_host() {
  [ -z "${pinned:-}" ] || pinned_list_to "$pinned"
  ${emulator:-} "$host" "$@"
}

# pin_settings FILE: every run starts from the list FILE holds now. A
# translation in turn moves the list's last index on in the file, and a
# script that expects one signature in every output puts it back.
pin_settings() {
  pinned="$1"
  cp "$pinned" "$work/pinned.ini"
}
# pinned_list_to FILE: the pinned list in FILE, for a run that does not go
# through run_host (a mail client's) or a copy of the configuration.
pinned_list_to() { cp "$work/pinned.ini" "$1"; }

# mail_scratch EXAMPLES: where a sendmail test runs: a copy of the example
# settings, pinned; a temporary directory of its own; the user's own
# settings and warning log out of reach.
mail_scratch() {
  cp -r "$1/config" "$work/config"
  pin_settings "$work/config/Corvalith/Corvalith.ini"
  export TMPDIR="$work/tmp"
  mkdir "$TMPDIR"
  export XDG_CONFIG_HOME="$work/xdg"
  export XDG_STATE_HOME="$work/state"
}

# Under Wine the host takes Windows paths: the Z: drive is the Unix root.
path() {
  if [ -n "${emulator:-}" ]; then printf 'Z:%s' "$1" | tr / '\\'; else printf '%s' "$1"; fi
}

crlf() { printf '%s\r\n' "$@"; }

# fail WHAT: counts a failure, names the case ($case_name, when a script
# sets it) and shows the last run's stderr, kept in $work/err.
fail() {
  echo "FAIL ${case_name:+$case_name: }$*"
  [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err"
  failures=$((failures + 1))
}

# exit_is NAME WANT GOT: the exit status GOT is WANT.
exit_is() {
  if [ "$3" = "$2" ]; then echo "ok   $1"; else fail "$1: exit $3, expected $2"; fi
}

# one_line_error [PATTERN]: stderr is one line (a CR before its end aside,
# as Windows writes it) matching PATTERN.
one_line_error() {
  tr -d '\r' <"$work/err" >"$work/err.lf"
  [ "$(wc -l <"$work/err.lf")" -eq 1 ] && grep -q -- "${1:-}" "$work/err.lf" ||
    fail "wanted one line matching '${1:-}' on stderr"
}

# same A B: the two files hold the same bytes.
same() { cmp -- "$1" "$2" >"$work/cmp" 2>&1 || fail "$(cat "$work/cmp")"; }

# finish MESSAGE: the last word of a script: MESSAGE when nothing failed,
# and its exit status.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
