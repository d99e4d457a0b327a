#!/usr/bin/env bash
# Builds both targets and packs what a user installs:
#   dist/corvalith-VERSION-win32.zip          CORVALITH.DLL, INSTALL.txt, examples, SHA256SUMS
#   dist/corvalith-VERSION-linux-x86_64.tar.gz libcorvalith.so, corvalith-host, examples, SHA256SUMS
#   dist/SHA256SUMS                           the checksums of both archives
# VERSION is the project's version in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

version=$(sed -n 's/^project(Corvalith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }

for preset in native win32; do
  echo "=== build $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

stage=build/release
rm -rf "$stage"
mkdir -p "$stage" dist

# Windows users read the texts with Notepad: CR LF line ends.
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
text() { sed "s/@VERSION@/$version/g" "$1"; }
examples() {
  mkdir -p "$1/examples/Corvalith"
  cp examples/config/Corvalith/* "$1/examples/Corvalith/"
}
checksums() { (cd "$1" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS); }

win=corvalith-$version-win32
mkdir -p "$stage/$win"
i686-w64-mingw32-strip --strip-unneeded -o "$stage/$win/CORVALITH.DLL" build/win32/bin/CORVALITH.DLL
text packaging/INSTALL.txt >"$stage/INSTALL.txt"
crlf "$stage/INSTALL.txt" >"$stage/$win/INSTALL.txt"
examples "$stage/$win"
checksums "$stage/$win"
rm -f "dist/$win.zip"
(cd "$stage" && zip -q -X -r "../../dist/$win.zip" "$win")

linux=corvalith-$version-linux-x86_64
mkdir -p "$stage/$linux"
strip --strip-unneeded -o "$stage/$linux/libcorvalith.so" build/native/bin/libcorvalith.so
strip -o "$stage/$linux/corvalith-host" build/native/bin/corvalith-host
text packaging/README-linux.txt >"$stage/$linux/README.txt"
cp "$stage/INSTALL.txt" "$stage/$linux/INSTALL.txt"
examples "$stage/$linux"
checksums "$stage/$linux"
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "dist/$linux.tar.gz" "$linux"

(cd dist && sha256sum "$win.zip" "$linux.tar.gz" >SHA256SUMS)
echo "=== dist ==="
ls -l "dist/$win.zip" "dist/$linux.tar.gz" dist/SHA256SUMS
