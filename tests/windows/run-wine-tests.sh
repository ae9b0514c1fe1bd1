#!/usr/bin/env bash
# The Windows programs under Wine: the core test program (the DirectShow backend against fake
# COM devices among them), Wine's own DirectShow without a camera, lumoraweb.exe --help, and
# lumoraweb.exe headless on simulated cameras driven from Linux (URL commands, a form post, the
# JSON API, other sites kept out and the access key, files that are no profile, profiles moving
# between the systems, a clean stop on Ctrl+C); then, where the build has them, lumora.exe, the
# web edition's window and the installer on a display (tests/windows/wine_desktop_test.cpp).
# Usage: run-wine-tests.sh BUILD-WINDOWS BUILD-LINUX
set -euo pipefail
windows=$(realpath "${1:-build-windows}")
linux=$(realpath "${2:-build}")
root=$(realpath "$(dirname "$0")/../..")
out=$(mktemp -d /tmp/lumora-wine.XXXXXX)

# No display and no installers (Mono, Gecko): the programs need neither.
export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  DISPLAY=
# One server for the whole run: without it every start waits for the last one's server to end.
mkdir -p "$WINEPREFIX"
wineserver -p
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

failed=0
# Wine's output goes to files, never through a pipe: a pipe can stay open until the server ends.
run() {  # name expected-exit-code command...
  local name=$1 expect=$2 rc=0
  shift 2
  "$@" >"$out/$name.txt" 2>&1 || rc=$?
  if [ "$rc" != "$expect" ]; then
    echo "wine: $name exited $rc, expected $expect"
    tail -30 "$out/$name.txt"
    failed=1
    return 1
  fi
}

# The prefix is made by the first start (a few seconds, once).
run core-tests 0 wine "$windows/tests/lumora_core_tests.exe" --gtest_brief=1 &&
  grep -E '^\[  PASSED  \]' "$out/core-tests.txt" | sed 's/^/windows core tests: /'

# The console's code page is given back after a run: only a program on a console shows it, and
# Wine gives one only on a terminal (script(1) makes one).
if command -v script >/dev/null; then
  script -qec "wine '$windows/tests/lumora_core_tests.exe' --gtest_filter='Utf8Console.*' --gtest_color=no" \
    /dev/null >"$out/console.txt" 2>&1 || true
  tr -d '\r' <"$out/console.txt" | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' |
    grep -q "OK.*Utf8Console.TheCodePageFoundIsGivenBackAtTheEnd" ||
    { echo "wine: the console's code page was not given back"; tail -20 "$out/console.txt"; failed=1; }
fi

# Wine's DirectShow without a camera: every program says so and changes nothing.
docs="$out/docs"
mkdir -p "$docs"
if run probe 0 wine "$windows/tools/probe/lumora-probe.exe"; then
  grep -q "Backend: directshow" "$out/probe.txt" && grep -q "No cameras found." "$out/probe.txt" ||
    { echo "wine: lumora-probe did not say that there is no camera"; cat "$out/probe.txt"; failed=1; }
fi
printf '[Camera Settings]\r\nCamera Name=Studio Cam\r\nCamera Path=\\\\?\\usb#vid_1#studio\r\nBrightness=10\r\n' >"$out/Studio.ccs"
XDG_DOCUMENTS_DIR="$docs" run silent-no-camera 4 \
  wine "$windows/src/web/lumoraweb.exe" "-file:$out/Studio.ccs" -silent || true
# --help, and Windows' own /?, print the help and end.
for switch in --help /?; do
  if run help 0 wine "$windows/src/web/lumoraweb.exe" "$switch"; then
    grep -q "^URL commands" "$out/help.txt" ||
      { echo "wine: lumoraweb.exe $switch did not list the URL commands"; cat "$out/help.txt"; failed=1; }
  fi
done

# lumoraweb.exe headless on simulated cameras, reached from Linux on 127.0.0.1.
port=
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 20000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
cp "$root/tests/windows/wine-cameras.json" "$out/cameras.json"
LUMORA_SIM="$out/cameras.json" XDG_DOCUMENTS_DIR="$docs" \
  wine "$windows/src/web/lumoraweb.exe" --headless --bind 127.0.0.1 --port "$port" \
  >"$out/lumoraweb.txt" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "Control page" "$out/lumoraweb.txt" 2>/dev/null && break
  sleep 0.2
done
if ! grep -q "Control page" "$out/lumoraweb.txt"; then
  echo "wine: lumoraweb.exe did not start its server"
  cat "$out/lumoraweb.txt"
  failed=1
else
  mkdir -p "$out/e2e"
  LUMORA_WINE_PORT=$port LUMORA_WINE_SIM="$out/cameras.json" LUMORA_WINE_DOCS="$docs" \
    LUMORA_WINE_EXE="$windows/src/web/lumoraweb.exe" LUMORA_WINE="$(command -v wine)" \
    LUMORA_WINE_WORK="$out/e2e" \
    LUMORA_LINUX_LUMORAWEB="$linux/src/web/lumoraweb" \
    run e2e 0 "$linux/tests/windows/lumora_wine_e2e_tests" --gtest_brief=1 &&
    grep -E '^\[  PASSED  \]' "$out/e2e.txt" | sed 's/^/windows program from linux: /'

  # Ctrl+C (Wine passes SIGINT on to a console program as one) stops it cleanly: exit code 0,
  # the settings file written.
  kill -INT "$server_pid"
  for _ in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$server_pid" 2>/dev/null && kill -KILL "$server_pid"
  rc=0
  wait "$server_pid" || rc=$?
  server_pid=
  if [ "$rc" != 0 ] || ! grep -q "Interrupted - stopping" "$out/lumoraweb.txt" ||
    [ ! -f "$docs/Lumoraweb/Lumoraweb.ini" ]; then
    echo "wine: lumoraweb.exe did not stop cleanly on Ctrl+C (exit code $rc)"
    tail -5 "$out/lumoraweb.txt"
    failed=1
  fi
fi

# The desktop tool, the web edition's window and the installer, on a display: the test program
# starts an X server (Xvfb) and a Wine server of its own with it, so this run's server ends first.
# Screenshots stay in BUILD-WINDOWS/wine-screenshots.
if [ -f "$windows/src/desktop/lumora.exe" ] && [ -x "$linux/tests/windows/lumora_wine_desktop_tests" ]; then
  wineserver -k 2>/dev/null || true
  installer=$(find "$windows/packages" -maxdepth 1 -name 'Lumora-*-setup.exe' 2>/dev/null | head -1 || true)
  [ -n "$installer" ] || echo "wine: no installer in $windows/packages (scripts/package-windows): its test is skipped"
  LUMORA_WINE_BUILD="$windows" LUMORA_WINE_INSTALLER="$installer" \
    LUMORA_WINE_SHOTS="$windows/wine-screenshots" \
    run desktop 0 "$linux/tests/windows/lumora_wine_desktop_tests" --gtest_brief=1 &&
    grep -E '^\[  PASSED  \]|^\[==========\] [0-9]+ tests from' "$out/desktop.txt" | sed 's/^/windows desktop tool: /'
elif [ -f "$windows/src/desktop/lumora.exe" ]; then
  echo "wine: $linux/tests/windows/lumora_wine_desktop_tests missing: the desktop tool's tests did not run"
  failed=1
fi

if [ "$failed" = 0 ]; then
  rm -rf "$out"
  echo "wine: all Windows tests passed"
else
  echo "wine: output kept in $out"
fi
exit "$failed"
