#!/usr/bin/env bash
# Unpacks the release archives made by scripts/release.sh as a user would
# and checks that what they hold works: the zip's checksums, its texts, and
# its CORVALITH.DLL loaded under Wine by corvalith-host.exe; the tarball's
# corvalith-host with the libcorvalith.so beside it. Wants a display for
# Wine (scripts/with-display.sh) and the win32 build's corvalith-host.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
version=$(sed -n 's/^project(Corvalith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
win=corvalith-$version-win32
linux=corvalith-$version-linux-x86_64

fail() { echo "release check: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match the archives"

# The zip.
unzip -q "dist/$win.zip" -d "$work/zip"
pkg="$work/zip/$win"
expected="CORVALITH.DLL INSTALL.txt SHA256SUMS examples/Corvalith/Corvalith.ini examples/Corvalith/home.txt examples/Corvalith/short.txt examples/Corvalith/work.txt"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "the zip holds: $actual"
(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) || fail "the zip's SHA256SUMS does not match"
file "$pkg/CORVALITH.DLL" | grep -q 'PE32 executable (DLL).*Intel 80386' || fail "CORVALITH.DLL is not a 32-bit Windows DLL"
grep -q "Corvalith $version" "$pkg/INSTALL.txt" || fail "INSTALL.txt does not name the version"
if grep -q $'[^\r]$' "$pkg/INSTALL.txt"; then fail "INSTALL.txt has a line without CR LF"; fi

# A configuration directory of the user's, made from the zip's examples;
# the Windows host gets Z: paths, Wine's name for the Unix root.
cp -r "$pkg/examples" "$work/winconfig"
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
host_exe="$root/build/win32/bin/corvalith-host.exe"
[ -f "$host_exe" ] || fail "no $host_exe: build the win32 preset first"
out=$(timeout 300 "$root/build/win32/wine-run" "$host_exe" --library "$(winpath "$pkg/CORVALITH.DLL")" \
        --config-dir "$(winpath "$work/winconfig")" info | tr -d '\r') || fail "corvalith-host.exe info failed: $out"
echo "$out" | grep -qi "^library: .*$win.CORVALITH.DLL" || fail "the host did not load the zip's DLL: $out"
echo "$out" | grep -q "translator count: 1" || fail "the zip's DLL did not start: $out"
[ "$(tr -d '\r' <"$work/winconfig/Corvalith/Corvalith.ini")" = "$(tr -d '\r' <"$pkg/examples/Corvalith/Corvalith.ini")" ] \
  || fail "start-up changed the example settings"
# A message through the zip's DLL, as a mail client would send it.
printf 'Subject: test\r\n\r\nHello\r\n' >"$work/message.txt"
timeout 300 "$root/build/win32/wine-run" "$host_exe" --library "$(winpath "$pkg/CORVALITH.DLL")" \
  --config-dir "$(winpath "$work/winconfig")" translate "$(winpath "$work/message.txt")" "$(winpath "$work/win-out.txt")" \
  || fail "corvalith-host.exe translate failed"
grep -q '^Hello' "$work/win-out.txt" && grep -q '^-- ' "$work/win-out.txt" \
  || fail "the zip's DLL added no signature: $(cat "$work/win-out.txt")"

# The tarball.
mkdir "$work/tar"
tar -C "$work/tar" -xzf "dist/$linux.tar.gz"
pkg="$work/tar/$linux"
for f in libcorvalith.so corvalith-host README.txt INSTALL.txt SHA256SUMS examples/Corvalith/Corvalith.ini; do
  [ -f "$pkg/$f" ] || fail "the tarball lacks $f"
done
(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) || fail "the tarball's SHA256SUMS does not match"
cp -r "$pkg/examples" "$work/linuxconfig"
# Run from somewhere else, so that only the library beside the host can be found.
out=$(cd "$work" && "$pkg/corvalith-host" --config-dir "$work/linuxconfig" info) || fail "corvalith-host info failed: $out"
echo "$out" | grep -q "^library: $pkg/libcorvalith.so" || fail "the host did not load the tarball's library: $out"
echo "$out" | grep -q "translator count: 1" || fail "the tarball's library did not start: $out"
# In a pipeline: the example list is sequential, so the first signature used is its second file.
out=$(printf 'Subject: test\r\n\r\nHello\r\n' | "$pkg/corvalith-host" --config-dir "$work/linuxconfig" translate - - | tr -d '\r') \
  || fail "corvalith-host translate - - failed"
expected=$(printf 'Subject: test\n\nHello\n\n'; tr -d '\r' <"$pkg/examples/Corvalith/home.txt")
[ "$out" = "$expected" ] || fail "the tarball's library translated the message to: $out"

echo "release check: both archives unpack and load"
