#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Guest side: unplugs the emulated camera (uvc-gadget ends, the device leaves the USB bus, and
# uvcvideo removes its nodes) and waits until its capture node is gone; the /dev/v4l links
# then lead nowhere, as after udev's removal. uvc-plug brings it back with fresh values, as a
# camera that lost power. (uvc-unplug)
node=""
for d in /sys/bus/usb/drivers/uvcvideo/*:1.0/video4linux/video*; do
  [ -e "$d" ] && [ "$(cat "$d/index" 2>/dev/null)" = 0 ] && node=/dev/${d##*/}
done
echo quit > /run/uvc-gadget.cmd
pid=$(cat /run/uvc-gadget.pid 2>/dev/null)
i=0
while [ $i -lt 100 ]; do
  { [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; } && { [ -z "$node" ] || [ ! -e "$node" ]; } && break
  sleep 0.05; i=$((i + 1))
done
/usr/local/bin/uvc-links
[ -z "$node" ] || [ ! -e "$node" ]
