#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs on a real DirectShow stack: lumora_wine_vivid_tests (a Linux program)
# inside the VM of tools/wine-vivid, where Wine's capture filter drives the kernel's vivid driver,
# in one VM call with one Wine server. Usage: run-wine-vivid-tests.sh BUILD-WINDOWS BUILD-LINUX
set -euo pipefail
windows=$(realpath "${1:-build-windows}")
linux=$(realpath "${2:-build}")
root=$(realpath "$(dirname "$0")/../../..")
tool=$root/tools/wine-vivid/run.sh
tests=$linux/tests/windows/lumora_wine_vivid_tests

if ! command -v qemu-system-x86_64 >/dev/null || ! command -v wine >/dev/null; then
  echo "wine-vivid tests: SKIPPED - qemu-system-x86_64 or wine is missing"
  exit 0
fi
# The caches (a Wine prefix, the VM's kernel) live outside the clone; made once, then reused.
"$tool" --setup >/dev/null 2>&1 || { echo "wine-vivid tests: the caches could not be made"; exit 1; }

out=$(mktemp -d /var/tmp/lumora-wine-vivid.XXXXXX)
# udev would give a USB camera a by-id link; vivid's nodes get theirs by hand, for the Linux
# program whose picture the Windows one's is compared with.
prelude='mkdir -p /dev/v4l/by-id &&
ln -s ../../video0 /dev/v4l/by-id/usb-vivid_Webcam_000-video-index0 &&
ln -s ../../video4 /dev/v4l/by-id/usb-vivid_Webcam_001-video-index0 &&
wineserver -p && trap "wineserver -k" EXIT &&
"$0" --gtest_color=no --gtest_brief=1'
started=$SECONDS
set +e
"$tool" -t 600 -o "$out" -e "LUMORA_WINE_VIVID_WINDOWS=$windows" \
  -e "LUMORA_WINE_VIVID_LINUX=$linux" -- sh -c "$prelude" "$tests" >"$out/run.txt" 2>&1
rc=$?
set -e
grep -E '^\[  (PASSED|FAILED)  \]|Failure|Expected|Which is|^\s+(Actual|Value of)' "$out/run.txt" |
  sed 's/^/wine-vivid: /' | head -60
echo "wine-vivid: $((SECONDS - started)) s in the VM"
if [ "$rc" = 0 ]; then
  rm -rf "$out"
  echo "wine-vivid: all tests passed"
else
  echo "wine-vivid: exit $rc; output kept in $out"
fi
exit "$rc"
