#!/usr/bin/env bash
# Runs lumora_vivid_tests inside a QEMU VM with the kernel's vivid driver loaded.
# Usage: run-vivid-tests.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
vm=${QEMU_VIVID:-$root/tools/qemu-vivid/run-in-vm.sh}
bin=$build/tests/camera/vivid/lumora_vivid_tests

if [ ! -x "$vm" ]; then
  echo "vivid tests: SKIPPED - the qemu-vivid tool is not present ($vm)"
  exit 0
fi
if ! command -v qemu-system-x86_64 >/dev/null && [ "$(id -u)" -ne 0 ]; then
  echo "vivid tests: SKIPPED - qemu-system-x86_64 is missing and cannot be installed without root"
  exit 0
fi

# udev would give a USB camera a by-id link; vivid is a platform device, so make them by hand.
# video2 is a metadata node: linked too, to show it is not listed.
prelude='mkdir -p /dev/v4l/by-id &&
ln -s ../../video0 /dev/v4l/by-id/usb-vivid_Webcam_000-video-index0 &&
ln -s ../../video2 /dev/v4l/by-id/usb-vivid_Webcam_000-video-index1 &&
ln -s ../../video4 /dev/v4l/by-id/usb-vivid_Webcam_001-video-index0 &&
exec /usr/local/bin/lumora_vivid_tests --gtest_color=no'

set +e
# The programs whose silent runs are tested, where the build has them.
programs=()
for p in src/web/lumoraweb src/desktop/lumora; do
  [ -x "$build/$p" ] && programs+=(-f "$build/$p:/usr/local/bin/${p##*/}")
done
"$vm" -t 240 -f "$bin:/usr/local/bin/lumora_vivid_tests" "${programs[@]}" -- sh -c "$prelude"
rc=$?
set -e
if [ $rc -eq 125 ]; then
  # The VM itself could not start (no emulator, no kernel download). Not a test failure.
  if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "vivid tests: SKIPPED - QEMU cannot run on this machine"
    exit 0
  fi
  echo "vivid tests: the VM failed to start (exit 125)"
fi
exit $rc
