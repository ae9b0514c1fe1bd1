#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Guest side: plugs the emulated camera in (starts uvc-gadget with the UVCG_* settings that
# guest.sh keeps in /run/uvc-gadget.env), waits until uvcvideo has bound to it and registered
# its node, makes the /dev/v4l links udev would make, and prints the node ("/dev/video8").
# Exit 125 when uvcvideo does not bind. guest.sh runs it first; COMMAND runs it again after
# uvc-unplug (uvc-plug).
LOG=/run/uvc-gadget.log
CMD=/run/uvc-gadget.cmd
[ -f /run/uvc-gadget.env ] && . /run/uvc-gadget.env

set -- -l "$LOG" -c "$CMD" -m "${UVCG_CAMERA:-brio}"
[ -n "${UVCG_NAME+x}" ] && set -- "$@" -N "$UVCG_NAME"
[ -n "${UVCG_SERIAL+x}" ] && set -- "$@" -S "$UVCG_SERIAL"
[ -n "${UVCG_MANUFACTURER+x}" ] && set -- "$@" -V "$UVCG_MANUFACTURER"
[ -n "${UVCG_USBID:-}" ] && set -- "$@" -i "$UVCG_USBID"
[ "${UVCG_FUNC:-0}" = 1 ] && set -- "$@" -F
for i in ${UVCG_XU_INFO:-}; do set -- "$@" -I "$i"; done
# Its own complaints go to the request log: it must not hold the caller's output open.
/usr/local/bin/uvc-gadget "$@" </dev/null >/dev/null 2>>"$LOG" &
GPID=$!
echo "$GPID" > /run/uvc-gadget.pid
T0=$(cut -d' ' -f1 /proc/uptime)

# uvcvideo's capture node: the video4linux child of interface 0 with index 0
node=""; i=0
while [ $i -lt 300 ]; do
  kill -0 "$GPID" 2>/dev/null || break
  for d in /sys/bus/usb/drivers/uvcvideo/*:1.0/video4linux/video*; do
    [ -e "$d" ] || continue
    [ "$(cat "$d/index" 2>/dev/null)" = 0 ] && node=${d##*/} && break
  done
  [ -n "$node" ] && [ -e "/dev/$node" ] && break
  node=""; sleep 0.05; i=$((i + 1))
done
if [ -z "$node" ]; then
  echo "uvc-gadget: uvcvideo did not bind to the emulated camera; request log:" >&2
  cat "$LOG" >&2; echo "uvc-gadget: last kernel messages:" >&2; dmesg | tail -20 >&2
  exit 125
fi
[ "${UVCG_VERBOSE:-0}" = 1 ] && echo "uvc-gadget: /dev/$node after $(awk -v a="$T0" -v b="$(cut -d' ' -f1 /proc/uptime)" 'BEGIN{printf "%.2f", b-a}') s" >&2
/usr/local/bin/uvc-links
echo "/dev/$node"
