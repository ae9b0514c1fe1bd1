#!/usr/bin/env bash
# Load on the web edition against its floor. wrk drives keep-alive connections (1, 4 and 16) at
# the control page, at a /set command (a new brightness each request), at a /set whose value is
# out of range (the same page without the simulated camera's file rewrite) and at /api/camera,
# against lumoraweb --headless on a copy of the demo cameras; each run is followed by the same
# run against the floor: a minimal cpp-httplib server answering with the same bytes
# (bench_floor_server). Prints requests per second and p50 of both, the web edition's rate as a
# share of the floor's, and both servers' peak resident memory (VmHWM) with their ratio.
#
# Usage: bench/web_load.sh [build-dir] [seconds]
#   port: LUMORA_BENCH_PORT (default 18080); another lumoraweb (an earlier build): LUMORAWEB
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-5}
port=${LUMORA_BENCH_PORT:-18080}
floor_port=$((port + 1))
program=${LUMORAWEB:-$build/src/web/lumoraweb}
floor=${LUMORA_FLOOR_SERVER:-$build/bench/bench_floor_server}
command -v wrk >/dev/null || { echo "web_load: wrk is missing (scripts/setup installs it)" >&2; exit 1; }
[ -x "$program" ] || { echo "web_load: $program is missing (scripts/build)" >&2; exit 1; }
[ -x "$floor" ] || { echo "web_load: $floor is missing (scripts/build)" >&2; exit 1; }

# On tmpfs where there is one: the simulated camera rewrites its file on every write, and a
# disk busy with other work would make that the figure.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
pid=
floor_pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; wait "$pid" || true; fi
  if [ -n "$floor_pid" ]; then kill "$floor_pid" 2>/dev/null; wait "$floor_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cp share/demo-cameras.json "$work/cameras.json"
mkdir -p "$work/Documents/Lumoraweb"
printf '[Lumora-Settings]\r\nport=%s\r\nLastCamUsed=0\r\n' "$port" >"$work/Documents/Lumoraweb/Lumoraweb.ini"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
  XDG_DOCUMENTS_DIR="$work/Documents" LUMORA_SIM="$work/cameras.json" \
  "$program" --headless >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "Control page:" "$work/server.log" && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
grep -q "Control page:" "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

# The floor serves what lumoraweb answers.
body() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}
body / >"$work/page.html"
body /api/camera >"$work/camera.json"
"$floor" "$floor_port" "$work/page.html" "$work/camera.json" &
floor_pid=$!
sleep 0.3

cat >"$work/set.lua" <<'LUA'
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", "/set?bn=" .. (n % 256))
end
LUA

# One wrk run; sets $rate, $p50 and $errors.
measure() {
  local connections=$1 url=$2
  shift 2
  local threads=$((connections < 2 ? 1 : 2)) out
  out=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency "$@" "$url")
  rate=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors:/ {gsub(",", ""); s += $4 + $6 + $8 + $10}
                /Non-2xx or 3xx responses:/ {s += $5} END {print s + 0}' <<<"$out")
}

echo "lumoraweb ($program) against the floor, ${seconds}s per run, $(nproc) cores"
printf '%-10s %5s %12s %10s %12s %10s %8s %s\n' target conns lumoraweb/s p50 floor/s p50 ratio errors
for target in page set set-nowrite api; do
  for connections in 1 4 16; do
    path=/ args=()
    case $target in
      set) args=(-s "$work/set.lua") ;;
      set-nowrite) path="/set?bn=999" ;;
      api) path=/api/camera ;;
    esac
    measure "$connections" "http://127.0.0.1:$port$path" "${args[@]}"
    web_rate=$rate web_p50=$p50 web_errors=$errors
    measure "$connections" "http://127.0.0.1:$floor_port$path" "${args[@]}"
    printf '%-10s %5s %12s %10s %12s %10s %8s %s\n' "$target" "$connections" "$web_rate" \
      "$web_p50" "$rate" "$p50" "$(awk -v w="$web_rate" -v f="$rate" 'BEGIN {printf "%.2f", w / f}')" \
      "$web_errors"
  done
done

web_peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
floor_peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$floor_pid/status")
echo "peak memory: lumoraweb ${web_peak} kB, floor ${floor_peak} kB," \
  "ratio $(awk -v w="$web_peak" -v f="$floor_peak" 'BEGIN {printf "%.2f", w / f}')"
echo "libraries mapped by lumoraweb: $(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u | wc -l)"
