#!/usr/bin/env bash
# Wake-ups per second and CPU share of an idle desktop window, the real program on the demo
# cameras (Qt's offscreen platform), against a minimal Qt window (bench_floor_window), counted
# from the context switches of all the process's threads in /proc; then the monitoring figures
# of bench_following_modes (an idle window and one monitoring a simulated camera that reports
# no control events, and a fake V4L2 camera that does). A second build folder adds that
# build's program. Usage:
#   bench/idle_wakeups.sh [build-dir] [seconds] [earlier-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
before=${3:-}
floor=$build/bench/bench_floor_window
for p in "$build/src/desktop/lumora" "$floor"; do
  [ -x "$p" ] || { echo "idle_wakeups: $p missing; build first" >&2; exit 1; }
done

tmp=$(mktemp -d)
chmod 700 "$tmp"
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT

# Context switches of every thread, and CPU ticks, of process $1.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }

idle() {  # idle <label> <program> [args...]
  local label=$1
  shift
  rm -rf "$tmp/home"
  mkdir -p "$tmp/home/Documents/Lumora6"
  printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
  cp share/demo-cameras.json "$tmp/cameras.json"
  env HOME="$tmp/home" XDG_DOCUMENTS_DIR="$tmp/home/Documents" XDG_RUNTIME_DIR="$tmp" \
    QT_QPA_PLATFORM=offscreen LUMORA_SIM="$tmp/cameras.json" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 2  # start-up done
  local s0 t0 s1 t1 hz
  s0=$(switches "$pid")
  t0=$(ticks "$pid")
  sleep "$seconds"
  s1=$(switches "$pid")
  t1=$(ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  hz=$(getconf CLK_TCK)
  awk -v l="$label" -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v n="$seconds" -v hz="$hz" \
    'BEGIN { printf "%-36s idle %d s: %5.1f wake-ups/s, %.2f %% of one core\n", l, n, s / n, 100 * t / hz / n }'
}

idle "floor: QApplication window" "$floor"
idle "lumora, 4 demo cameras" "$build/src/desktop/lumora"
[ -z "$before" ] || idle "lumora, 4 demo cameras (earlier build)" "$before/src/desktop/lumora"

for b in "$build" $before; do
  [ -x "$b/bench/bench_following_modes" ] || continue
  echo "bench_following_modes of $b:"
  "$b/bench/bench_following_modes" "$seconds" 2>/dev/null | grep -E "idle|monitoring"
done
