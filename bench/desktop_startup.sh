#!/usr/bin/env bash
# Start-up figures of the desktop tool: time from process start to the window shown with its
# rows filled, and peak memory (VmHWM), with one demo camera and with all demo cameras.
# Runs on Qt's offscreen platform, so it needs no display. Usage:
#   bench/desktop_startup.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
lumora=$build/src/desktop/lumora
[ -x "$lumora" ] || { echo "desktop_startup: $lumora missing; build first" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp share/demo-cameras.json "$tmp/all.json"
python3 - "$tmp" <<'PY'
import json, sys
d = json.load(open(sys.argv[1] + "/all.json"))
d["cameras"] = d["cameras"][:1]
json.dump(d, open(sys.argv[1] + "/one.json", "w"), indent=2)
PY

measure() {  # measure <cameras.json> -> "<ms> <kB>" per line
  local cams=$1 i
  for ((i = 0; i < runs; i++)); do
    rm -rf "$tmp/home"
    mkdir -p "$tmp/home/Documents/Lumora6"
    printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
    local start line
    start=$(date +%s%N)
    line=$(env HOME="$tmp/home" XDG_DOCUMENTS_DIR="$tmp/home/Documents" XDG_RUNTIME_DIR="$tmp" \
      QT_QPA_PLATFORM=offscreen LUMORA_SIM="$cams" LUMORA_STARTUP_PROBE=1 "$lumora" 2>/dev/null |
      grep '^LUMORA_STARTUP')
    local shown=${line#*shown_ns=}
    shown=${shown%% *}
    local kb=${line#*vmhwm_kb=}
    echo "$(((shown - start) / 1000)) $kb"
  done
}

report() {  # report <label> <cameras.json>
  measure "$2" | sort -n | awk -v label="$1" '
    { us[NR] = $1; kb[NR] = $2 }
    END {
      med = us[int((NR + 1) / 2)]
      printf "%-22s start-up to window shown: median %.1f ms (min %.1f, max %.1f, %d runs), peak memory %d kB\n",
             label, med / 1000, us[1] / 1000, us[NR] / 1000, NR, kb[int((NR + 1) / 2)]
    }'
}

report "1 demo camera" "$tmp/one.json"
report "4 demo cameras" "$tmp/all.json"
