#!/usr/bin/env bash
# A 4-value profile applied from the command line on the kernel's vivid driver, in the qemu-vivid
# VM: opens of /dev/video* nodes and V4L2 ioctls (counted with strace inside the VM) of
# "lumoraweb -file:P.ccs -silent" against "v4l2-ctl -c" with the same four values. vivid makes
# eight video nodes; the profile names the second camera (video4) by its by-id link, made by hand
# as udev would for a USB camera.
#
# Usage: bench/vivid_apply.sh [build-dir]     (another lumoraweb, an earlier build: LUMORAWEB)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=${LUMORAWEB:-$build/src/web/lumoraweb}
vm=${QEMU_VIVID:-$(pwd)/../shared/tools/qemu-vivid/run-in-vm.sh}
[ -x "$vm" ] || { echo "vivid_apply: the qemu-vivid tool is missing ($vm)" >&2; exit 1; }
[ -x "$program" ] || { echo "vivid_apply: $program is missing (scripts/build)" >&2; exit 1; }
command -v strace >/dev/null || { echo "vivid_apply: strace is missing" >&2; exit 1; }
command -v v4l2-ctl >/dev/null || { echo "vivid_apply: v4l2-ctl is missing (v4l-utils)" >&2; exit 1; }

link=/dev/v4l/by-id/usb-vivid_Webcam_001-video-index0
script='mkdir -p /dev/v4l/by-id /tmp/docs &&
ln -s ../../video0 /dev/v4l/by-id/usb-vivid_Webcam_000-video-index0 &&
ln -s ../../video4 '"$link"' &&
printf "[Camera Settings]\r\nCamera Name=vivid\r\nCamera Path='"$link"'\r\nBrightness=100\r\nContrast=90\r\nSaturation=80\r\nHue=10\r\n" >/tmp/p.ccs &&
count() {
  strace -f -e trace=openat,ioctl -o /tmp/trace "$@" >/tmp/out 2>&1; rc=$?
  echo "$1: exit $rc, $(grep -E "openat\(.*\"/dev/(video|v4l/)" /tmp/trace | grep -vc O_DIRECTORY) node opens, $(grep -c "ioctl(.*VIDIOC_" /tmp/trace) V4L2 ioctls"
}
count lumoraweb -file:/tmp/p.ccs -silent
grep -q "Settings applied successfully" /tmp/out || cat /tmp/out
count v4l2-ctl -d '"$link"' -c brightness=100,contrast=90,saturation=80,hue=10'
"$vm" -t 240 -b strace -b v4l2-ctl -f "$program:/usr/local/bin/lumoraweb" \
  -e HOME=/tmp -e XDG_DOCUMENTS_DIR=/tmp/docs -- sh -c "$script"
