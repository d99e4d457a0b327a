#!/usr/bin/env bash
# Makes the README's picture of the configuration dialog: builds the Windows
# plug-in, opens its dialog through corvalith-host under Wine on a private
# Xvfb display, shows the advanced part ("A&dvanced...", Alt+D) and captures
# the window. Wine runs in a virtual desktop, so that it draws the caption
# and frame itself, and in a prefix of its own, so that nothing else using
# Wine is touched. Every wait is bounded.
# Usage: scripts/screenshot-dialog.sh [OUTPUT.png]   (default docs/dialog.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/dialog.png}"

if [ -z "${CORVALITH_SCREENSHOT_DISPLAY:-}" ]; then
  scripts/install-deps.sh
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 >/dev/null
  exec scripts/with-display.sh env CORVALITH_SCREENSHOT_DISPLAY=1 "$0" "$@"
fi

work=$(mktemp -d)
host_pid=""
cleanup() {
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then kill "$host_pid" 2>/dev/null || true; fi
  # Only this script's own prefix, never another Wine on the machine.
  WINEPREFIX="$work/prefix" timeout 20 wineserver -w 2>/dev/null || WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cmake/wine-prefix-init.sh "$WINEPREFIX"
# Wine's own fonts (fonts-wine): Marlett draws the caption's close box, and
# "MS Sans Serif" is the dialog's font. This Wine does not look for them
# where the package puts them, so the prefix gets copies.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

cp -r examples/config "$work/config"
config_dir="Z:$(printf '%s' "$work/config" | tr / '\\')"
wine explorer /desktop=Corvalith,800x480 build/win32/bin/corvalith-host.exe --config-dir "$config_dir" config \
  >/dev/null 2>&1 &
host_pid=$!

# Bounded waits: for the desktop window, then for the dialog to be drawn in it.
desktop=""
for _ in $(seq 150); do
  desktop=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -n 1 || true)
  [ -n "$desktop" ] && break
  sleep 0.2
done
[ -n "$desktop" ] || { echo "screenshot: the Wine desktop did not appear" >&2; exit 1; }

capture() { xwd -silent -id "$desktop" | convert xwd:- "$1"; }
colours() { convert "$1" -format '%k' info:; }
for _ in $(seq 100); do
  capture "$work/shot.png"
  [ "$(colours "$work/shot.png")" -gt 20 ] && break
  sleep 0.2
done
sleep 1  # the dialog's last controls paint after the first ones

# A click on the caption gives the desktop, and in it the dialog, the
# keyboard; then the button's mnemonic. The dialog is what is not desktop.
background=$(convert "$work/shot.png" -format '%[pixel:p{0,0}]' info:)
box=$(convert "$work/shot.png" -bordercolor "$background" -border 1 -format '%@' info:)  # WxH+X+Y
IFS='x+' read -r box_w _ box_x box_y <<<"$box"
xdotool mousemove --window "$desktop" $((box_x - 1 + box_w / 2)) $((box_y - 1 + 8)) click 1
sleep 0.5
xdotool key alt+d
sleep 1.5
capture "$work/shot.png"

# Crop away the desktop around the dialog (a border of the desktop's colour
# gives -trim corners to go by).
mkdir -p "$(dirname "$out")"
convert "$work/shot.png" -bordercolor "$background" -border 1 -trim +repage -strip "$out"
size=$(identify -format '%wx%h' "$out")
echo "screenshot: $out ($size)"

xdotool key Escape  # Cancel: nothing is saved
for _ in $(seq 50); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.2; done
