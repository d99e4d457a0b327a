#!/usr/bin/env bash
# The bash completion of corvalith-host: sourced as bash-completion loads
# it, it completes the commands, each command's options and the program's.
# With HOST, the commands it completes are those HOST's --help lists.
# Usage: completion_test.sh COMPLETION_FILE [HOST]
set -uo pipefail
. "$1" || { echo "FAIL: $1 does not source"; exit 1; }
failures=0

# completes WANT WORD...: completing the last WORD (the cursor at its end)
# offers exactly WANT, sorted and separated by blanks.
completes() {
  local want=$1
  shift
  COMP_WORDS=(corvalith-host "$@")
  COMP_CWORD=$#
  COMP_LINE="corvalith-host $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _corvalith_host
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$want" ]; then
    echo "ok   corvalith-host $* -> $want"
  else
    echo "FAIL corvalith-host $*: offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

completes "translate" tr
completes "check config info sendmail signature translate" ""
completes "check config" c
completes "--help --lf --pass-through" translate --
completes "--crlf --help --sendmail=" sendmail --
completes "--help" info --
completes "--config-dir= --help --library= --version" --
completes "--library=" --li
# After the program's options and their values, in both spellings.
completes "translate" --config-dir /tmp --library = /x tr
completes "--lf" --config-dir=/tmp translate --l
# The values: a directory for --config-dir, files for IN and OUT.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/conf" && touch "$scratch/conf.txt" "$scratch/mail.eml"
completes "$scratch/conf" --config-dir "$scratch/co"
completes "$scratch/conf" --config-dir = "$scratch/co"
completes "$scratch/mail.eml" translate "$scratch/ma"
# sendmail's PROGRAM: a command, after "=" or as the next word.
PATH="$scratch/bin:$PATH"
mkdir "$scratch/bin" && printf '#!/bin/sh\n' >"$scratch/bin/corvalith-test-mta" && chmod +x "$scratch/bin/corvalith-test-mta"
completes "corvalith-test-mta" sendmail --sendmail = corvalith-test-m
completes "corvalith-test-mta" sendmail --sendmail corvalith-test-m
# A command found twice in PATH is offered once.
mkdir "$scratch/bin2" && cp "$scratch/bin/corvalith-test-mta" "$scratch/bin2/"
PATH="$scratch/bin2:$PATH" completes "corvalith-test-mta" sendmail --sendmail = corvalith-test-m
# From sendmail's first word that is not its own on, every word is
# PROGRAM's: files, and none of our options.
completes "--crlf --help --sendmail=" sendmail --sendmail /x --
completes "--crlf --help --sendmail=" sendmail --crlf --sendmail = /x --
completes "" sendmail -t --
completes "" sendmail --sendmail = /x -t --
completes "" sendmail -t --sendmail = corvalith-test-m
completes "$scratch/mail.eml" sendmail -t "$scratch/ma"

if [ -n "${2:-}" ]; then
  commands=$("$2" --help | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z]*\).*/\1/p' | LC_ALL=C sort | tr '\n' ' ')
  [ -n "$commands" ] || { echo "FAIL: $2 --help lists no command"; failures=$((failures + 1)); }
  completes "${commands% }" ""
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "the bash completion completes"
