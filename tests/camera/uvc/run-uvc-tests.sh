#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lumora_uvc_tests inside a QEMU VM where the real uvcvideo driver drives an emulated USB
# webcam (tools/uvc-gadget), once for each camera the shipped vendor-control files describe, with
# the real programs beside it (lumora-probe, lumoraweb, lumora) and the shipped files where an
# installed program finds them. Usage: run-uvc-tests.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
gadget=${UVC_GADGET:-$root/tools/uvc-gadget/run.sh}

if [ ! -x "$gadget" ]; then
  echo "uvc tests: SKIPPED - the uvc-gadget tool is not present ($gadget)"
  exit 0
fi
if ! command -v qemu-system-x86_64 >/dev/null && [ "$(id -u)" -ne 0 ]; then
  echo "uvc tests: SKIPPED - qemu-system-x86_64 is missing and cannot be installed without root"
  exit 0
fi

files=(
  -f "$build/tests/camera/uvc/lumora_uvc_tests:/usr/local/bin/lumora_uvc_tests"
  -f "$build/tools/probe/lumora-probe:/usr/local/bin/lumora-probe"
  -f "$build/src/web/lumoraweb:/usr/local/bin/lumoraweb"
  -f "$build/src/desktop/lumora:/usr/local/bin/lumora"
  -f "$root/share/vendor-controls:/usr/local/share/lumora/vendor-controls"
)

# The desktop window's tests, offscreen, on the BRIO: Qt's offscreen platform (a plugin, which
# no library lookup finds) and the files the window fixture reads from the source tree.
window=$build/tests/camera/uvc/lumora_uvc_window_tests
offscreen=$(find /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms -name libqoffscreen.so 2>/dev/null | head -1)
window_files=()
window_command=true
if [ -x "$window" ] && [ -n "$offscreen" ]; then
  window_files=(-f "$window:/usr/local/bin/lumora_uvc_window_tests" -f "$offscreen:$offscreen"
                -f "$root/share/vendor-controls:$root/share/vendor-controls"
                -f "$root/share/demo-cameras.json:$root/share/demo-cameras.json")
  window_command="lumora_uvc_window_tests --gtest_color=no --gtest_brief=1 '--gtest_filter=*brio_*'"
else
  echo "uvc tests: the desktop window's tests are left out (no GUI build or no Qt offscreen platform)"
fi

# One VM per camera: the camera's own options and files.
camera_options() {
  extra=()
  case $1 in
    brio) options=() extra=("${window_files[@]}") ;;
    qc9000) options=(--name "Konferenzkamera Grossraum Buerü 4K" --manufacturer "Dell Technologies") ;;
    ptzpro2) options=(--xu-info 3:9:01) ;;  # the LED answers GET_INFO without SET
    *) options=() ;;
  esac
}

status=0
for camera in ${UVC_CAMERAS:-brio brio500 qc9000 ptzpro2 kiyopro wb7022}; do
  camera_options "$camera"
  started=$SECONDS
  rc=0
  # One virtual CPU: the emulated camera (at real-time priority) then always reads a request's
  # data before the next request can be sent (see uvc-gadget.c).
  tests="lumora_uvc_tests --gtest_color=no --gtest_brief=1 '--gtest_filter=*${camera}_*'"
  [ "$camera" = brio ] && tests="$tests; a=\$?; $window_command; b=\$?; [ \$a = 0 ] && exit \$b; exit \$a"
  "$gadget" --camera "$camera" --smp 1 "${options[@]}" "${files[@]}" "${extra[@]}" -t 240 -- sh -c "$tests" ||
    rc=$?
  if [ $rc -eq 125 ] && ! command -v qemu-system-x86_64 >/dev/null; then
    echo "uvc tests: SKIPPED - QEMU cannot run on this machine"
    exit 0
  fi
  echo "uvc tests: $camera: exit $rc in $((SECONDS - started)) s"
  [ $rc -eq 0 ] || status=$rc
done
exit $status
