#!/usr/bin/env bash
# Builds both targets for release and packs what a user installs:
#   dist/corvalith-VERSION-win32.zip          CORVALITH.DLL, INSTALL.txt, LICENSE, examples, SHA256SUMS
#   dist/corvalith-VERSION-linux-x86_64.tar.gz the `cmake --install` tree (bin, lib/corvalith, share),
#                                             INSTALL.txt, LICENSE, SHA256SUMS
#   dist/corvalith_VERSION_amd64.deb          the same tree under /usr, as a Debian package (`cpack -G DEB`)
#   dist/SHA256SUMS                           the checksums of the archives and the package
# VERSION is the project's version in CMakeLists.txt.
#
# The same commit gives the same bytes wherever it is built: every time in
# the archives is the commit's (SOURCE_DATE_EPOCH), the entries are sorted
# with fixed owners and modes, and the binaries hold no path and no time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

version=$(sed -n 's/^project(Corvalith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH

# Builds of their own, without the tests, beside the presets' builds.
# The DLL is stripped by the linker: strip would stamp it with the time.
for preset in native win32; do
  echo "=== build $preset for release ==="
  strip_flags=()
  [ "$preset" = win32 ] && strip_flags=(-DCMAKE_SHARED_LINKER_FLAGS=-s -DCMAKE_EXE_LINKER_FLAGS=-s)
  cmake --preset "$preset" -B "build/release-$preset" -DCMAKE_BUILD_TYPE=Release -DCORVALITH_TESTS=OFF \
    -DCORVALITH_REPRODUCIBLE=ON -DCMAKE_INSTALL_PREFIX=/usr/local "${strip_flags[@]}" >/dev/null
  cmake --build "build/release-$preset"
done

stage=build/release
rm -rf "$stage"
mkdir -p "$stage" dist

# Windows users read the texts with Notepad: CR LF line ends.
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
text() { sed "s/@VERSION@/$version/g" "$1"; }
checksums() { (cd "$1" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS); }
# Fixed modes and times, whatever the umask and the clock said.
settle() {
  chmod -R u=rwX,go=rX "$1"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

win=corvalith-$version-win32
mkdir -p "$stage/$win/examples/Corvalith"
cp build/release-win32/bin/CORVALITH.DLL "$stage/$win/CORVALITH.DLL"
text packaging/INSTALL.txt | crlf /dev/stdin >"$stage/$win/INSTALL.txt"
crlf LICENSE >"$stage/$win/LICENSE"
cp examples/config/Corvalith/* "$stage/$win/examples/Corvalith/"
checksums "$stage/$win"
settle "$stage/$win"
rm -f "dist/$win.zip"
# zip keeps local times: in UTC they are the same on every machine.
(cd "$stage" && find "$win" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D "../../dist/$win.zip" -@)

linux=corvalith-$version-linux-x86_64
cmake --install build/release-native --prefix "$stage/$linux" --strip >/dev/null
text packaging/INSTALL-linux.txt >"$stage/$linux/INSTALL.txt"
cp LICENSE "$stage/$linux/LICENSE"
checksums "$stage/$linux"
settle "$stage/$linux"
tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  -cf - "$linux" | gzip -9 -n >"dist/$linux.tar.gz"

# The Debian package: CPack installs the release build under /usr and packs
# it, every time in it SOURCE_DATE_EPOCH, owner root (cmake/debian-package.cmake).
deb=corvalith_${version}_$(dpkg --print-architecture).deb
rm -f "build/release-native/$deb"
(cd build/release-native && cpack -G DEB >/dev/null)
cp "build/release-native/$deb" "dist/$deb"

(cd dist && sha256sum "$win.zip" "$linux.tar.gz" "$deb" >SHA256SUMS)
echo "=== dist ==="
ls -l "dist/$win.zip" "dist/$linux.tar.gz" "dist/$deb" dist/SHA256SUMS
