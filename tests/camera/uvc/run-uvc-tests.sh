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

# One VM per camera: the camera's own options.
camera_options() {
  case $1 in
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
  "$gadget" --camera "$camera" "${options[@]}" "${files[@]}" -t 240 -- \
    lumora_uvc_tests --gtest_color=no --gtest_brief=1 "--gtest_filter=*${camera}_*:*AnyCamera*" || rc=$?
  if [ $rc -eq 125 ] && ! command -v qemu-system-x86_64 >/dev/null; then
    echo "uvc tests: SKIPPED - QEMU cannot run on this machine"
    exit 0
  fi
  echo "uvc tests: $camera: exit $rc in $((SECONDS - started)) s"
  [ $rc -eq 0 ] || status=$rc
done
exit $status
