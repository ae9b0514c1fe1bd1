#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Guest side: (re)makes the /dev/v4l/by-id and by-path links of every video node as udev's
# 60-persistent-v4l.rules (usb_id and path_id builtins) would, dropping links to nodes that are
# gone. guest.sh runs it before COMMAND; COMMAND runs it again after a replug (uvc-links).
sanitize() {  # whitespace runs -> one '_', ends trimmed; other unsafe bytes -> '_' (UTF-8 kept)
  printf '%s' "$1" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e 's/[[:space:]][[:space:]]*/_/g' |
    tr -c '0-9A-Za-z#+.:=@_\200-\377-' '_'
}
mkdir -p /dev/v4l/by-id /dev/v4l/by-path
for l in /dev/v4l/by-id/* /dev/v4l/by-path/*; do
  [ -L "$l" ] && [ ! -e "$l" ] && rm -f "$l"
done
for v in /sys/class/video4linux/video*; do
  [ -e "$v" ] || continue
  name=${v##*/}; dev=$(readlink -f "$v/device"); idx=$(cat "$v/index" 2>/dev/null)
  [ -n "$idx" ] || continue
  if [ -e "$dev/bInterfaceNumber" ]; then
    usbdev=${dev%/*}
    vendor=$(cat "$usbdev/manufacturer" 2>/dev/null); [ -n "$vendor" ] || vendor=$(cat "$usbdev/idVendor")
    model=$(cat "$usbdev/product" 2>/dev/null); [ -n "$model" ] || model=$(cat "$usbdev/idProduct")
    serial=$(cat "$usbdev/serial" 2>/dev/null)
    id="$(sanitize "$vendor")_$(sanitize "$model")"
    [ -n "$serial" ] && id="${id}_$(sanitize "$serial")"
    ln -sf "../../$name" "/dev/v4l/by-id/usb-$id-video-index$idx"
    # path_id: the first ancestor that is not a USB device or interface, then usb-0:PORT:CONFIG.INTF
    p=$usbdev
    while [ -e "$p/busnum" ] || [ -e "$p/bInterfaceNumber" ]; do p=${p%/*}; done
    sub=$(basename "$(readlink -f "$p/subsystem")"); intf=${dev##*/}
    ln -sf "../../$name" "/dev/v4l/by-path/$sub-${p##*/}-usb-0:${intf#*-}-video-index$idx"
  else
    sub=$(basename "$(readlink -f "$dev/subsystem")")
    ln -sf "../../$name" "/dev/v4l/by-path/$sub-${dev##*/}-video-index$idx"
  fi
done

