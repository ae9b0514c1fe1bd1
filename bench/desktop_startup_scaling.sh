#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How the desktop tool's start grows with what the user keeps: the time from process start to
# the window's first paint, and the processor time until then, with 10, 100 and 1000 profiles in
# the demo camera's folder and with 0, 10, 100 and 200 global hotkeys (one per profile, so a
# hotkey case has as many profiles as hotkeys, at least 10). Runs on a private X server (Xvfb),
# where the hotkeys are real key grabs. Every round runs each case once; each figure is a ratio
# to the same round's 10-profile, 0-hotkey start of the same build, printed as the median over
# the rounds with its range. A second build folder adds that build's program to the same rounds
# (figures before and after a change). Usage:
#   bench/desktop_startup_scaling.sh [build-dir] [runs] [earlier-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-11}
before=${3:-}
for b in "$build" ${before:+"$before"}; do
  [ -x "$b/src/desktop/lumora" ] || { echo "desktop_startup_scaling: $b/src/desktop/lumora missing; build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "desktop_startup_scaling: Xvfb missing" >&2; exit 1; }

tmp=$(mktemp -d)
chmod 700 "$tmp"
exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/displayfd" ] && break; sleep 0.05; done
display=":$(head -n1 "$tmp/displayfd")"
[ "$display" != ":" ] || { echo "desktop_startup_scaling: Xvfb did not start" >&2; exit 1; }

python3 - "$tmp" share/demo-cameras.json <<'PY'
import json, sys
d = json.load(open(sys.argv[2]))
d["cameras"] = d["cameras"][:1]
json.dump(d, open(sys.argv[1] + "/one.json", "w"), indent=2)
PY
demoPath=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["cameras"][0]["path"])' "$tmp/one.json")

# make_home <dir> <profiles> <hotkeys>: a user with that many profiles of the demo camera, the
# first <hotkeys> of them with a hotkey each.
make_home() {
  python3 - "$@" "$demoPath" <<'PY'
import os, sys
home, profiles, hotkeys, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = os.path.join(home, "Documents", "Lumora6")
folder = os.path.join(data, "Lumora_Demo_PTZ_Camera")
os.makedirs(folder)
for i in range(profiles):
    with open(os.path.join(folder, "Profile %04d.ccs" % i), "w", newline="") as f:
        f.write("[Camera Settings]\r\nCamera Name=Lumora_Demo_PTZ_Camera\r\nCamera Path=%s\r\n"
                "Brightness=%d\r\n" % (path, i % 256))
keys = ([chr(c) for c in range(ord("A"), ord("Z") + 1)] + [str(d) for d in range(10)] +
        ["Numpad%d" % d for d in range(10)] + ["F%d" % n for n in range(1, 13)] +
        ["Left", "Up", "Right", "Down"])
combos = [m + k for m in ("Ctrl+Alt+", "Ctrl+", "Alt+", "") for k in keys]
with open(os.path.join(data, "Lumora.ini"), "w", newline="") as f:
    f.write("[Lumora-Settings]\r\nInitialInfo=1\r\n[Hotkeys]\r\n")
    for i in range(hotkeys):
        f.write("Lumora Demo PTZ Camera - Profile %04d=%s\r\n" % (i, combos[i]))
PY
}

labels=() homes=()
add_case() {  # add_case <label> <profiles> <hotkeys>
  labels+=("$1")
  homes+=("$tmp/home$((${#homes[@]}))")
  make_home "${homes[-1]}" "$2" "$3"
}
add_case "10 profiles, 0 hotkeys" 10 0
add_case "100 profiles" 100 0
add_case "1000 profiles" 1000 0
add_case "10 hotkeys (10 profiles)" 10 10
add_case "100 hotkeys (100 profiles)" 100 100
add_case "200 hotkeys (200 profiles)" 200 200
builds=("$build")
[ -z "$before" ] || builds+=("$before")

once() {  # once <program> <home> -> "<us> <cpu us>"
  local start line shown cpu
  start=$(date +%s%N)
  line=$(env -i HOME="$2" XDG_DOCUMENTS_DIR="$2/Documents" XDG_RUNTIME_DIR="$tmp" PATH=/usr/bin:/bin \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb LUMORA_SIM="$tmp/one.json" LUMORA_STARTUP_PROBE=1 \
    "$1" 2>/dev/null | grep '^LUMORA_STARTUP')
  shown=${line#*shown_ns=}
  shown=${shown%% *}
  cpu=$((${line#*cpu_ns=} / 1000))
  echo "$(((shown - start) / 1000)) $cpu"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < runs; round++)); do
  for b in "${!builds[@]}"; do
    base=""
    for i in "${!labels[@]}"; do
      figures=$(once "${builds[$b]}/src/desktop/lumora" "${homes[$i]}")
      ((i == 0)) && base=$figures
      echo "$b $i $figures $base" >>"$tmp/figures"
    done
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

for b in "${!builds[@]}"; do
  echo "${builds[$b]}:"
  for i in "${!labels[@]}"; do
    awk -v build="$b" -v case="$i" -v label="${labels[$i]}" '
      function median(a, n,    k, j, t) {
        for (k = 2; k <= n; k++) { t = a[k]; for (j = k - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
        return a[int((n + 1) / 2)]
      }
      $1 == build && $2 == case { n++; ms[n] = $3 / 1000; cpu[n] = $4 / 1000; r[n] = $3 / $5; rc[n] = $4 / $6 }
      END {
        m = median(ms, n); c = median(cpu, n); q = median(r, n); qc = median(rc, n)
        printf "  %-28s first paint %6.1f ms, %.2fx (%.2f-%.2f); processor time %6.1f ms, %.2fx (%.2f-%.2f); %d runs\n",
               label, m, q, r[1], r[n], c, qc, rc[1], rc[n], n
      }' "$tmp/figures"
  done
done
