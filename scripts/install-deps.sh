#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages. As root it
# installs what is missing; otherwise it prints the one line to run.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have g++ || need+=(g++)
have clang++ || need+=(clang)
[ -d /usr/lib/llvm-14/lib/clang ] && ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
  || need+=(libclang-rt-14-dev)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686-posix)
have i686-w64-mingw32-windres || need+=(binutils-mingw-w64-i686)
have wine || need+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
have Xvfb || need+=(xvfb)
have xwd || need+=(x11-apps)
have convert || need+=(imagemagick)
# The dialog's screenshot: keys and clicks for Wine's window, and Wine's own fonts.
have xdotool || need+=(xdotool)
dpkg -s fonts-wine >/dev/null 2>&1 || need+=(fonts-wine)
have zip || need+=(zip)
have unzip || need+=(unzip)
have file || need+=(file)
have flock || need+=(util-linux)
# The release takes its time from the commit and builds from clean clones.
have git || need+=(git)
# The host's tests: real mail clients in batch mode (the README's sendmail
# recipes, word for word), and the man page rendered.
have neomutt || need+=(neomutt)
have mutt || need+=(mutt)
dpkg -s git-email >/dev/null 2>&1 || need+=(git-email)
have man || need+=(man-db)
# The Debian package: its dependencies from the binaries (dpkg-shlibdeps),
# and Debian's own check of it.
have dpkg-shlibdeps || need+=(dpkg-dev)
have lintian || need+=(lintian)
# The sendmail command's MIME guard parses mail with GMime; its tests read
# what it sends with Python's email package.
have pkg-config || need+=(pkg-config)
dpkg -s libgmime-3.0-dev >/dev/null 2>&1 || need+=(libgmime-3.0-dev)
have python3 || need+=(python3)

[ ${#need[@]} -eq 0 ] && exit 0

line="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends ${need[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
echo "Installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${need[@]}"
