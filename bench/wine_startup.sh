#!/usr/bin/env bash
# Start-up of the Windows desktop tool under Wine on a private X server: time from starting
# `wine lumora.exe` on the demo cameras to the window's first paint, against the floor: a minimal
# window of the same Qt for Windows (lumora_qt_floor.exe, bench/floor_window.cpp), started the
# same way in the same rounds. One Wine server lives for the whole run, so neither pays for
# Wine's own first start. Every round runs the floor, then the tool; the ratio is taken per
# round and printed as the median with its range. Usage:
#   bench/wine_startup.sh [build-windows] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")
runs=${2:-9}
tool=$build/src/desktop/lumora.exe
floor=$build/tests/windows/desktop/lumora_qt_floor.exe
for p in "$tool" "$floor"; do
  [ -f "$p" ] || { echo "wine_startup: $p missing; run scripts/build-windows" >&2; exit 1; }
done

tmp=$(mktemp -d)
display=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$display" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
display=:$(cat "$tmp/display")
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  DISPLAY=$display LANG=C.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -p
cp share/demo-cameras.json "$tmp/cameras.json"

once() {  # once <program.exe> -> milliseconds from start to first paint
  local start line shown
  rm -rf "$tmp/home" && mkdir -p "$tmp/home/Documents/Lumora6"
  printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
  start=$(date +%s%N)
  XDG_DOCUMENTS_DIR="$tmp/home/Documents" LUMORA_SIM="$tmp/cameras.json" LUMORA_STARTUP_PROBE=1 \
    timeout 120 wine "$1" >"$tmp/out" 2>&1 || true
  line=$(grep -a '^LUMORA_STARTUP' "$tmp/out" | tr -d '\r')
  shown=${line#*shown_ns=}
  shown=${shown%% *}
  echo $(((shown - start) / 1000000))
}

once "$floor" >/dev/null  # Wine's services start with the first window
floors=() tools=() ratios=()
for _ in $(seq "$runs"); do
  f=$(once "$floor")
  t=$(once "$tool")
  floors+=("$f") tools+=("$t")
  ratios+=("$(awk -v t="$t" -v f="$f" 'BEGIN { printf "%.2f", t / f }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
printf "%-46s first paint %5d ms (%s), %d runs\n" "floor: lumora_qt_floor.exe (same Qt)" \
  "$(median "${floors[@]}")" "$(range "${floors[@]}")" "$runs"
printf "%-46s first paint %5d ms (%s), %sx the floor (%s)\n" "lumora.exe, 4 demo cameras" \
  "$(median "${tools[@]}")" "$(range "${tools[@]}")" "$(median "${ratios[@]}")" "$(range "${ratios[@]}")"
