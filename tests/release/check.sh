#!/usr/bin/env bash
# Unpacks the release archives made by scripts/release.sh as a user would
# and checks that what they hold works: the zip's checksums, its texts, and
# its CORVALITH.DLL loaded under Wine by corvalith-host.exe; the tarball's
# install tree, run where it was unpacked and again copied into a fresh
# prefix, and the licence in both; the Debian package's contents, lintian's
# verdict on it, and the package unpacked into a fresh root and run there.
# Then it makes the release again from two clean clones of the commit and
# compares them byte for byte. Wants a display for Wine
# (scripts/with-display.sh) and the win32 build's corvalith-host.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
version=$(sed -n 's/^project(Corvalith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
win=corvalith-$version-win32
linux=corvalith-$version-linux-x86_64
deb=corvalith_${version}_amd64.deb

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
grep -qi "^library: .*$win.CORVALITH.DLL" <<<"$out" || fail "the host did not load the zip's DLL: $out"
grep -q "translator count: 1" <<<"$out" || fail "the zip's DLL did not start: $out"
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
# The install tree, as the tarball and the .deb (under usr/) hold it.
tree="bin/corvalith-host lib/corvalith/libcorvalith-mail.so lib/corvalith/libcorvalith.so share/bash-completion/completions/corvalith-host share/doc/corvalith/LICENSE share/doc/corvalith/NEWS share/doc/corvalith/README.md share/doc/corvalith/changelog.gz share/doc/corvalith/copyright share/doc/corvalith/examples/config/Corvalith/Corvalith.ini share/doc/corvalith/examples/config/Corvalith/home.txt share/doc/corvalith/examples/config/Corvalith/short.txt share/doc/corvalith/examples/config/Corvalith/work.txt share/doc/corvalith/examples/messages/multipart.eml share/doc/corvalith/examples/messages/plain.eml share/man/man1/corvalith-host.1.gz"
expected="INSTALL.txt LICENSE SHA256SUMS $tree"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "the tarball holds: $actual"
(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) || fail "the tarball's SHA256SUMS does not match"
grep -q "Corvalith $version for Linux" "$pkg/INSTALL.txt" || fail "the tarball's INSTALL.txt is not the Linux one"
# The newest glibc symbol version the binaries ask for is the one to name.
glibc=$(objdump -T "$pkg/bin/corvalith-host" "$pkg/lib/corvalith/libcorvalith.so" "$pkg/lib/corvalith/libcorvalith-mail.so" | grep -o 'GLIBC_[0-9.]*' |
  sed 's/GLIBC_//' | sort -uV | tail -n 1)
grep -q "glibc $glibc or later" "$pkg/INSTALL.txt" || fail "the tarball's INSTALL.txt does not name glibc $glibc"
for licence in "$pkg/LICENSE" "$pkg/share/doc/corvalith/LICENSE"; do
  grep -q '^MIT License' "$licence" || fail "$licence is not the MIT License"
done
cp -r "$pkg/share/doc/corvalith/examples/config" "$work/linuxconfig"
# Run from somewhere else, so that only the library of the tree can be found.
out=$(cd "$work" && "$pkg/bin/corvalith-host" --config-dir "$work/linuxconfig" info) || fail "corvalith-host info failed: $out"
grep -q "^library: $pkg/bin/../lib/corvalith/libcorvalith.so" <<<"$out" || fail "the host did not load the tarball's library: $out"
grep -q "translator count: 1" <<<"$out" || fail "the tarball's library did not start: $out"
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
# From the package's own examples: the run above moved the list's turn on.
cp -r "$pkg/share/doc/corvalith/examples/config/Corvalith" "$work/xdg/"
printf 'Subject: test\r\n\r\nHello\r\n' | (cd / && XDG_CONFIG_HOME="$work/xdg" "$work/prefix/bin/corvalith-host" translate --lf - -) \
  >"$work/installed-out.txt" || fail "the installed corvalith-host failed"
cmp -s "$work/installed-out.txt" "$work/expected.txt" \
  || fail "the installed host translated the message to: $(cat "$work/installed-out.txt")"
# sendmail finds the MIME guard's module beside the plug-in and signs.
printf 'Subject: test\r\n\r\nHello\r\n' | (cd / && XDG_CONFIG_HOME="$work/xdg" XDG_STATE_HOME="$work/state" \
  "$work/prefix/bin/corvalith-host" sendmail --sendmail=/bin/cat) >"$work/installed-mail.txt" 2>"$work/installed-mail.err" \
  || fail "the installed corvalith-host sendmail failed"
[ ! -s "$work/installed-mail.err" ] && grep -q '^-- ' "$work/installed-mail.txt" \
  || fail "the installed sendmail sent: $(cat "$work/installed-mail.txt" "$work/installed-mail.err")"
"$work/prefix/bin/corvalith-host" --version | tail -n 1 | grep -q 'MIT License' || fail "--version does not end with the licence"
[ -f "$work/prefix/share/doc/corvalith/LICENSE" ] || fail "no licence in the installed tree"
[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/prefix/share/man/man1/corvalith-host.1.gz" 2>&1 >/dev/null)" ] \
  || fail "the installed man page does not render cleanly"

# The README's uninstall lines, as it gives them, take away every file
# `cmake --install` put in and every directory of ours it leaves empty, and
# nothing of the user's.
cmake --install build/release-native --prefix "$work/cmake-prefix" >/dev/null
mkdir "$work/cmake-prefix/share/doc/corvalith/mine" && : >"$work/cmake-prefix/share/doc/corvalith/mine/notes.txt"
uninstall=$(sed -n '/^```sh$/,/^```$/{/install_manifest\.txt/p}' README.md | sed 's|build/native/|build/release-native/|g; s|   *#.*||')
[ "$(echo "$uninstall" | wc -l)" -eq 2 ] || fail "the README's uninstall lines are not two: $uninstall"
(eval "$uninstall") || fail "the README's uninstall lines failed"
left=$(cd "$work/cmake-prefix" && find . -type f ! -path ./share/doc/corvalith/mine/notes.txt)
[ -z "$left" ] || fail "the uninstall lines leave: $left"
[ -f "$work/cmake-prefix/share/doc/corvalith/mine/notes.txt" ] || fail "the uninstall lines removed a file of the user's"
empty=$(cd "$work/cmake-prefix" && find . -type d -empty \( -path './lib/corvalith*' -o -path './share/doc/corvalith*' \))
[ -z "$empty" ] || fail "the uninstall lines leave empty directories: $empty"
[ ! -e "$work/cmake-prefix/lib/corvalith" ] || fail "the uninstall lines leave lib/corvalith"

# The Debian package: the install tree under /usr, every entry root's.
listing=$(dpkg-deb -c "dist/$deb") || fail "dpkg-deb cannot read $deb"
actual=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$tree" ] || fail "the .deb holds: $actual"
echo "$listing" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' || fail "the .deb has entries not owned by root: $listing"
for field in Package=corvalith Version=$version Architecture=amd64 Section=mail; do
  [ "$(dpkg-deb -f "dist/$deb" "${field%%=*}")" = "${field#*=}" ] || fail "the .deb's ${field%%=*} is not ${field#*=}"
done
# Depends comes from dpkg-shlibdeps: the C library and GMime, and not the
# C++ run-time, which the host, the plug-in and the guard's module carry.
depends=$(dpkg-deb -f "dist/$deb" Depends)
[[ "$depends" == *libc6* ]] || fail "the .deb does not depend on the C library: $depends"
[[ "$depends" != *libstdc++* && "$depends" != *libgcc* ]] || fail "the .deb depends on the C++ run-time: $depends"
[[ "$depends" == *libgmime-3.0-0* ]] || fail "the .deb does not depend on GMime, for the MIME guard's module: $depends"
# Lintian, from Debian: no error; its warnings and notes are shown.
echo "=== lintian $deb ==="
lint_status=0
lint=$(lintian --fail-on error --display-info "dist/$deb" 2>&1) || lint_status=$?
echo "$lint" | grep -v '^running with root privileges' || true
[ "$lint_status" -eq 0 ] || fail "lintian finds errors in $deb (exit $lint_status)"

# Unpacked into a fresh root: the host finds the package's plug-in from
# usr/bin, and translates with the settings where a Linux user keeps them.
dpkg-deb -x "dist/$deb" "$work/debroot"
mkdir "$work/debxdg"
cp -r "$work/debroot/usr/share/doc/corvalith/examples/config/Corvalith" "$work/debxdg/"
debhost="$work/debroot/usr/bin/corvalith-host"
"$debhost" --version | sed -n 1p | grep -qx "corvalith-host $version" || fail "the .deb's host is not version $version"
out=$(cd / && "$debhost" --config-dir "$work/debxdg" info) || fail "the .deb's corvalith-host info failed: $out"
grep -q "^library: $work/debroot/usr/bin/../lib/corvalith/libcorvalith.so" <<<"$out" \
  || fail "the .deb's host did not load the .deb's library: $out"
printf 'Subject: test\r\n\r\nHello\r\n' | (cd / && XDG_CONFIG_HOME="$work/debxdg" "$debhost" translate --lf - -) \
  >"$work/deb-out.txt" || fail "the .deb's corvalith-host translate failed"
cmp -s "$work/deb-out.txt" "$work/expected.txt" || fail "the .deb's host translated the message to: $(cat "$work/deb-out.txt")"
docs="$work/debroot/usr/share/doc/corvalith"
head -n 1 "$docs/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in Debian's machine-readable format"
zcat "$docs/changelog.gz" | sed -n 1p | grep -q "^corvalith ($version) " || fail "changelog.gz does not begin with $version"
# gzip -9n: no name (flags 0), no time, the best compression (extra flags 2).
for gz in "$docs/changelog.gz" "$work/debroot/usr/share/man/man1/corvalith-host.1.gz"; do
  [ "$(head -c 9 "$gz" | od -An -tx1 | tr -d ' \n')" = 1f8b08000000000002 ] || fail "$gz is not compressed with gzip -9n"
done
[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/debroot/usr/share/man/man1/corvalith-host.1.gz" 2>&1 >/dev/null)" ] \
  || fail "the .deb's man page does not render cleanly"
bash tests/release/completion_test.sh "$work/debroot/usr/share/bash-completion/completions/corvalith-host" "$debhost" >"$work/completion.log" \
  || { cat "$work/completion.log"; fail "the .deb's bash completion does not complete"; }
# Hardened: relocations read-only and bound at start-up, fortified calls
# in the host, and no library search path of the build's.
# (Read whole first: grep -q would stop reading, and pipefail take readelf's SIGPIPE for a failure.)
for binary in usr/bin/corvalith-host usr/lib/corvalith/libcorvalith.so usr/lib/corvalith/libcorvalith-mail.so; do
  headers=$(readelf -lW "$work/debroot/$binary")
  dynamic=$(readelf -dW "$work/debroot/$binary")
  grep -q GNU_RELRO <<<"$headers" || fail "$binary has no read-only relocations"
  grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "$binary is not bound at start-up"
  if grep -q 'RPATH\|RUNPATH' <<<"$dynamic"; then fail "$binary has a library search path"; fi
done
symbols=$(readelf -W --dyn-syms "$debhost")
grep -q '__[a-z]*printf_chk' <<<"$symbols" || fail "the host calls no fortified function"

# Reproducible: two clean clones of the commit, built apart, give the same
# bytes, and no binary holds the path it was built in.
head=$(git rev-parse HEAD)
for side in a b; do
  git clone -q --no-checkout "$root" "$work/$side"
  git -C "$work/$side" checkout -q "$head"
  (cd "$work/$side" && scripts/release.sh >"$work/$side.log" 2>&1) || { cat "$work/$side.log"; fail "the release of clone $side failed"; }
done
for file in "$win.zip" "$linux.tar.gz" "$deb" SHA256SUMS; do
  cmp -s "$work/a/dist/$file" "$work/b/dist/$file" || fail "two builds of $head differ in $file"
done
mkdir "$work/a-unpacked"
unzip -q "$work/a/dist/$win.zip" -d "$work/a-unpacked"
tar -C "$work/a-unpacked" -xzf "$work/a/dist/$linux.tar.gz"
for binary in "$win/CORVALITH.DLL" "$linux/bin/corvalith-host" "$linux/lib/corvalith/libcorvalith.so" \
  "$linux/lib/corvalith/libcorvalith-mail.so"; do
  if grep -q -a -F "$work/a" "$work/a-unpacked/$binary"; then fail "$binary holds its build path"; fi
done

echo "release check: both archives unpack, install and load, and build the same twice"
