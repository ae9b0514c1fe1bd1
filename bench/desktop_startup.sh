#!/usr/bin/env bash
# Start-up figures of the desktop tool: time from process start to the window's first paint with
# its rows filled, the processor time used until then (which, unlike the time on the clock, other
# programs on a shared machine hardly change) and peak memory (VmHWM), with one demo camera and with all demo cameras,
# against the floor: a minimal QApplication window of the same size with a line of text
# (bench_floor_window). A second floor, the same widgets as the window shows at start placed by
# hand with nothing behind them (bench_floor_rows_window), tells what Qt itself needs for a
# window of this content; the tool's figures are given against both. Runs on Qt's offscreen platform, so it needs no display. Every round runs
# each case once, floor first; ratios are taken against the floor of the same round and printed
# as medians with their ranges. A second build folder adds that build's program to the same
# rounds (figures before and after a change). Usage:
#   bench/desktop_startup.sh [build-dir] [runs] [earlier-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
before=${3:-}
floor=$build/bench/bench_floor_window
rowsFloor=$build/bench/bench_floor_rows_window
for p in "$build/src/desktop/lumora" "$floor" "$rowsFloor"; do
  [ -x "$p" ] || { echo "desktop_startup: $p missing; build first" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 700 "$tmp"
cp share/demo-cameras.json "$tmp/all.json"
python3 - "$tmp" <<'PY'
import json, sys
d = json.load(open(sys.argv[1] + "/all.json"))
d["cameras"] = d["cameras"][:1]
json.dump(d, open(sys.argv[1] + "/one.json", "w"), indent=2)
PY

labels=("floor: QApplication window with a label" "floor: the same widgets, nothing behind")
programs=("$floor" "$rowsFloor")
cameras=("" "")
add_cases() {  # add_cases <build-dir> <label suffix>
  labels+=("lumora, 1 demo camera$2" "lumora, 4 demo cameras$2")
  programs+=("$1/src/desktop/lumora" "$1/src/desktop/lumora")
  cameras+=("$tmp/one.json" "$tmp/all.json")
}
add_cases "$build" ""
[ -z "$before" ] || add_cases "$before" " (earlier build)"

once() {  # once <program> <cameras.json> -> "<us> <kB> <cpu us>" (cpu 0: not printed)
  local start line shown kb cpu
  rm -rf "$tmp/home"
  mkdir -p "$tmp/home/Documents/Lumora6"
  printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
  start=$(date +%s%N)
  line=$(env HOME="$tmp/home" XDG_DOCUMENTS_DIR="$tmp/home/Documents" XDG_RUNTIME_DIR="$tmp" \
    QT_QPA_PLATFORM=offscreen LUMORA_SIM="$2" LUMORA_STARTUP_PROBE=1 "$1" 2>/dev/null |
    grep '^LUMORA_STARTUP')
  shown=${line#*shown_ns=}
  shown=${shown%% *}
  kb=${line#*vmhwm_kb=}
  kb=${kb%% *}
  cpu=0
  [[ $line != *cpu_ns=* ]] || cpu=$((${line#*cpu_ns=} / 1000))
  echo "$(((shown - start) / 1000)) $kb $cpu"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < runs; round++)); do
  floorFigures=""
  rowsFigures=""
  for i in "${!labels[@]}"; do
    figures=$(once "${programs[$i]}" "${cameras[$i]}")
    ((i == 0)) && floorFigures=$figures
    ((i == 1)) && rowsFigures=$figures
    echo "$i $figures $floorFigures $rowsFigures" >>"$tmp/figures"
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

for i in "${!labels[@]}"; do
  awk -v case="$i" -v label="${labels[$i]}" '
    function median(a, n,    k, j, t) {
      for (k = 2; k <= n; k++) { t = a[k]; for (j = k - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return a[int((n + 1) / 2)]
    }
    $1 == case {
      n++; ms[n] = $2 / 1000; kb[n] = $3; r[n] = $2 / $5; rk[n] = $3 / $6
      if ($4 > 0) { c++; cpu[c] = $4 / 1000; rc[c] = $4 / $7 }
      if (case >= 2) { rr[n] = $2 / $8; rrk[n] = $3 / $9; if ($4 > 0) rrc[c] = $4 / $10 }
    }
    END {
      m = median(ms, n); k = median(kb, n); q = median(r, n); qk = median(rk, n)
      if (case == 0)
        printf "%-42s first paint %6.1f ms (%.1f-%.1f), peak %d kB, %d runs\n",
               label, m, ms[1], ms[n], k, n
      else
        printf "%-42s first paint %6.1f ms (%.1f-%.1f), %.2fx the floor (%.2f-%.2f); peak %d kB, %.2fx (%.2f-%.2f)\n",
               label, m, ms[1], ms[n], q, r[1], r[n], k, qk, rk[1], rk[n]
      if (c > 0) {
        mc = median(cpu, c); qc = median(rc, c)
        if (case == 0)
          printf "%-42s   processor time until then %5.1f ms (%.1f-%.1f)\n", "", mc, cpu[1], cpu[c]
        else
          printf "%-42s   processor time until then %5.1f ms (%.1f-%.1f), %.2fx the floor (%.2f-%.2f)\n",
                 "", mc, cpu[1], cpu[c], qc, rc[1], rc[c]
      }
      if (case >= 2) {
        qr = median(rr, n); qrk = median(rrk, n)
        printf "%-42s   against the same widgets: first paint %.2fx (%.2f-%.2f), peak %.2fx (%.2f-%.2f)", "",
               qr, rr[1], rr[n], qrk, rrk[1], rrk[n]
        if (c > 0) { qrc = median(rrc, c); printf ", processor time %.2fx (%.2f-%.2f)", qrc, rrc[1], rrc[c] }
        printf "\n"
      }
    }' "$tmp/figures"
done
