#!/usr/bin/env bash
# Load on the web edition: wrk drives 16 keep-alive connections for 10 seconds at the control
# page and at a /set command (a new brightness each request), against lumoraweb --headless on a
# copy of the demo cameras. Prints requests per second, p50 and p99 latency, errors (socket
# errors and non-2xx answers) and the server's peak resident memory (VmHWM).
#
# Usage: bench/web_load.sh [build-dir] [seconds]     (port: LUMORA_BENCH_PORT, default 18080)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
port=${LUMORA_BENCH_PORT:-18080}
connections=16
program=$build/src/web/lumoraweb
command -v wrk >/dev/null || { echo "web_load: wrk is missing (scripts/setup installs it)" >&2; exit 1; }
[ -x "$program" ] || { echo "web_load: $program is missing (scripts/build)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; wait "$pid" || true; fi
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

# One line per run: target, requests/s, p50, p99, errors.
run() {
  local name=$1 path=$2
  shift 2
  local out
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$@" "http://127.0.0.1:$port$path")
  local rps p50 p99 errors
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors:/ {gsub(",", ""); s += $4 + $6 + $8 + $10}
                /Non-2xx or 3xx responses:/ {s += $5} END {print s + 0}' <<<"$out")
  printf '%-6s %10s req/s   p50 %-9s p99 %-9s errors %s\n' "$name" "$rps" "$p50" "$p99" "$errors"
}

echo "lumoraweb: $connections keep-alive connections, ${seconds}s per target, $(nproc) cores"
run page /
run set / -s "$work/set.lua"
echo "server peak memory: $(awk '/^VmHWM:/ {print $2, $3}' "/proc/$pid/status")"
