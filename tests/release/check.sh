#!/usr/bin/env bash
# Unpacks the release archives made by scripts/release.sh as a user would
# and checks that what they hold works: the zip's checksums, its texts, and
# its CORVALITH.DLL loaded under Wine by corvalith-host.exe; the tarball's
# install tree, run where it was unpacked and again copied into a fresh
# prefix, and the licence in both. Then it makes the release again from two
# clean clones of the commit and compares them byte for byte. Wants a
# display for Wine (scripts/with-display.sh) and the win32 build's
# corvalith-host.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
version=$(sed -n 's/^project(Corvalith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
win=corvalith-$version-win32
linux=corvalith-$version-linux-x86_64

fail() { echo "release check: $*" >&2; exit 1; }
# crlf_only FILE: every line ends with CR LF, the blank lines and the last
# one too, and no CR stands anywhere else.
crlf_only() {
  sed -e 's/\r$//' -e 's/$/\r/' "$1" | cmp -s - "$1" || return 1
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || return 1
  ! grep -q $'\r.' "$1"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match the archives"

# The zip.
unzip -q "dist/$win.zip" -d "$work/zip"
pkg="$work/zip/$win"
expected="CORVALITH.DLL INSTALL.txt LICENSE SHA256SUMS examples/Corvalith/Corvalith.ini examples/Corvalith/home.txt examples/Corvalith/short.txt examples/Corvalith/work.txt"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "the zip holds: $actual"
(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) || fail "the zip's SHA256SUMS does not match"
file "$pkg/CORVALITH.DLL" | grep -q 'PE32 executable (DLL).*Intel 80386' || fail "CORVALITH.DLL is not a 32-bit Windows DLL"
grep -q "Corvalith $version" "$pkg/INSTALL.txt" || fail "INSTALL.txt does not name the version"
for text in INSTALL.txt LICENSE; do
  crlf_only "$pkg/$text" || fail "the zip's $text has a line that does not end with CR LF"
done
grep -q '^MIT License' "$pkg/LICENSE" || fail "the zip's LICENSE is not the MIT License"
stamp=$(objdump -p "$pkg/CORVALITH.DLL" | awk -F '\t+' '$1 == "Time/Date" { print $2 }')
[ "$stamp" = "Thu Jan  1 00:00:00 1970" ] || fail "CORVALITH.DLL carries the time stamp $stamp"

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
cmp -s "$work/winconfig/Corvalith/Corvalith.ini" "$pkg/examples/Corvalith/Corvalith.ini" \
  || fail "start-up changed the example settings"
# A message through the zip's DLL, as a mail client would send it.
printf 'Subject: test\r\n\r\nHello\r\n' >"$work/message.txt"
timeout 300 "$root/build/win32/wine-run" "$host_exe" --library "$(winpath "$pkg/CORVALITH.DLL")" \
  --config-dir "$(winpath "$work/winconfig")" translate "$(winpath "$work/message.txt")" "$(winpath "$work/win-out.txt")" \
  || fail "corvalith-host.exe translate failed"
grep -q '^Hello' "$work/win-out.txt" && grep -q '^-- ' "$work/win-out.txt" \
  || fail "the zip's DLL added no signature: $(cat "$work/win-out.txt")"

# The tarball: the tree of `cmake --install`, with the texts at its top.
mkdir "$work/tar"
tar -C "$work/tar" -xzf "dist/$linux.tar.gz"
pkg="$work/tar/$linux"
expected="INSTALL.txt LICENSE SHA256SUMS bin/corvalith-host lib/corvalith/libcorvalith.so share/doc/corvalith/LICENSE share/doc/corvalith/README.md share/doc/corvalith/examples/config/Corvalith/Corvalith.ini share/doc/corvalith/examples/config/Corvalith/home.txt share/doc/corvalith/examples/config/Corvalith/short.txt share/doc/corvalith/examples/config/Corvalith/work.txt share/doc/corvalith/examples/messages/multipart.eml share/doc/corvalith/examples/messages/plain.eml share/man/man1/corvalith-host.1"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "the tarball holds: $actual"
(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) || fail "the tarball's SHA256SUMS does not match"
grep -q "Corvalith $version for Linux" "$pkg/INSTALL.txt" || fail "the tarball's INSTALL.txt is not the Linux one"
grep -q "glibc 2.34" "$pkg/INSTALL.txt" || fail "the tarball's INSTALL.txt does not name the glibc it needs"
for licence in "$pkg/LICENSE" "$pkg/share/doc/corvalith/LICENSE"; do
  grep -q '^MIT License' "$licence" || fail "$licence is not the MIT License"
done
cp -r "$pkg/share/doc/corvalith/examples/config" "$work/linuxconfig"
# Run from somewhere else, so that only the library of the tree can be found.
out=$(cd "$work" && "$pkg/bin/corvalith-host" --config-dir "$work/linuxconfig" info) || fail "corvalith-host info failed: $out"
echo "$out" | grep -q "^library: $pkg/bin/../lib/corvalith/libcorvalith.so" || fail "the host did not load the tarball's library: $out"
echo "$out" | grep -q "translator count: 1" || fail "the tarball's library did not start: $out"
# In a pipeline: the example list is sequential, so the first signature
# used is its second file. Compared as files: every byte to the last line end.
{ printf 'Subject: test\n\nHello\n\n'; tr -d '\r' <"$work/linuxconfig/Corvalith/home.txt"; } >"$work/expected.txt"
printf 'Subject: test\r\n\r\nHello\r\n' | "$pkg/bin/corvalith-host" --config-dir "$work/linuxconfig" translate --lf - - \
  >"$work/linux-out.txt" || fail "corvalith-host translate - - failed"
cmp -s "$work/linux-out.txt" "$work/expected.txt" \
  || fail "the tarball's library translated the message to: $(cat "$work/linux-out.txt")"

# Installed as INSTALL.txt says, into a fresh prefix, with the settings
# where a Linux user keeps them.
mkdir "$work/prefix" "$work/xdg"
(cd "$pkg" && cp -r bin lib share "$work/prefix/")
cp -r "$work/linuxconfig/Corvalith" "$work/xdg/"
printf 'Subject: test\r\n\r\nHello\r\n' | (cd / && XDG_CONFIG_HOME="$work/xdg" "$work/prefix/bin/corvalith-host" translate --lf - -) \
  >"$work/installed-out.txt" || fail "the installed corvalith-host failed"
cmp -s "$work/installed-out.txt" "$work/expected.txt" \
  || fail "the installed host translated the message to: $(cat "$work/installed-out.txt")"
"$work/prefix/bin/corvalith-host" --version | tail -n 1 | grep -q 'MIT License' || fail "--version does not end with the licence"
[ -f "$work/prefix/share/doc/corvalith/LICENSE" ] || fail "no licence in the installed tree"
[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/prefix/share/man/man1/corvalith-host.1" 2>&1 >/dev/null)" ] \
  || fail "the installed man page does not render cleanly"

# Reproducible: two clean clones of the commit, built apart, give the same
# bytes, and no binary holds the path it was built in.
head=$(git rev-parse HEAD)
for side in a b; do
  git clone -q --no-checkout "$root" "$work/$side"
  git -C "$work/$side" checkout -q "$head"
  (cd "$work/$side" && scripts/release.sh >"$work/$side.log" 2>&1) || { cat "$work/$side.log"; fail "the release of clone $side failed"; }
done
for file in "$win.zip" "$linux.tar.gz" SHA256SUMS; do
  cmp -s "$work/a/dist/$file" "$work/b/dist/$file" || fail "two builds of $head differ in $file"
done
mkdir "$work/a-unpacked"
unzip -q "$work/a/dist/$win.zip" -d "$work/a-unpacked"
tar -C "$work/a-unpacked" -xzf "$work/a/dist/$linux.tar.gz"
for binary in "$win/CORVALITH.DLL" "$linux/bin/corvalith-host" "$linux/lib/corvalith/libcorvalith.so"; do
  if grep -q -a -F "$work/a" "$work/a-unpacked/$binary"; then fail "$binary holds its build path"; fi
done

echo "release check: both archives unpack, install and load, and build the same twice"
