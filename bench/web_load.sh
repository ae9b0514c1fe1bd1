#!/usr/bin/env bash
# Load on the web edition: wrk drives 16 keep-alive connections for 10 seconds at the control
# page and at a /set command (a new brightness each request), against lumoraweb --headless on a
# copy of the demo cameras, and then at the floor: a minimal cpp-httplib server answering with
# the same page bytes (bench_floor_server). Prints requests per second, p50 and p99 latency,
# errors (socket errors and non-2xx answers), the server's peak resident memory (VmHWM) and the
# web edition's rate as a share of the floor's.
#
# Usage: bench/web_load.sh [build-dir] [seconds]     (port: LUMORA_BENCH_PORT, default 18080)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
port=${LUMORA_BENCH_PORT:-18080}
floor_port=$((port + 1))
connections=16
program=$build/src/web/lumoraweb
command -v wrk >/dev/null || { echo "web_load: wrk is missing (scripts/setup installs it)" >&2; exit 1; }
[ -x "$program" ] || { echo "web_load: $program is missing (scripts/build)" >&2; exit 1; }

work=$(mktemp -d)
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
HOME=$work XDG_DOCUMENTS_DIR=$work/Documents LUMORA_SIM=$work/cameras.json \
  "$program" --headless >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "Control page:" "$work/server.log" && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
grep -q "Control page:" "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

cat >"$work/set.lua" <<'LUA'
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", "/set?bn=" .. (n % 256))
end
LUA

# One line per run: target, requests/s, p50, p99, errors; the rate is kept in $rate.
rate=0
run() {
  local name=$1 url=$2
  shift 2
  local out
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$@" "$url")
  local p50 p99 errors
  rate=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors:/ {gsub(",", ""); s += $4 + $6 + $8 + $10}
                /Non-2xx or 3xx responses:/ {s += $5} END {print s + 0}' <<<"$out")
  printf '%-12s %10s req/s   p50 %-9s p99 %-9s errors %s\n' "$name" "$rate" "$p50" "$p99" "$errors"
}

echo "lumoraweb: $connections keep-alive connections, ${seconds}s per target, $(nproc) cores"
run page "http://127.0.0.1:$port/"
page_rate=$rate
run set "http://127.0.0.1:$port/" -s "$work/set.lua"
set_rate=$rate
echo "server peak memory: $(awk '/^VmHWM:/ {print $2, $3}' "/proc/$pid/status")"

# The floor: the same page bytes from a server that does nothing else.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
sed '1,/^\r$/d' <&3 >"$work/page.html"
exec 3<&-
floor=${LUMORA_FLOOR_SERVER:-$build/bench/bench_floor_server}
if [ -x "$floor" ]; then
  "$floor" "$floor_port" "$work/page.html" &
  floor_pid=$!
  sleep 0.3
  run floor-page "http://127.0.0.1:$floor_port/"
  floor_rate=$rate
  run floor-set "http://127.0.0.1:$floor_port/" -s "$work/set.lua"
  awk -v p="$page_rate" -v s="$set_rate" -v f="$floor_rate" \
    'BEGIN { printf "page at %.0f%% of the floor'"'"'s rate, /set at %.0f%%\n", 100 * p / f, 100 * s / f }'
else
  echo "floor: $floor is missing (scripts/build)"
fi
