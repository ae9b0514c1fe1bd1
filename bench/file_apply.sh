#!/usr/bin/env bash
# Wall time of applying a profile from the command line, "-file:PROFILE -silent", with the desktop
# tool (on Qt's offscreen platform) and the web edition, on the demo cameras: a profile equal to
# the first camera's state, and one that switches every automatic mode it has. Each run starts
# from a fresh copy of the demo cameras and a fresh home folder. Usage:
#   bench/file_apply.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
lumora=$build/src/desktop/lumora
lumoraweb=$build/src/web/lumoraweb
for p in "$lumora" "$lumoraweb"; do
  [ -x "$p" ] || { echo "file_apply: $p missing; build first" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The two profiles of the first demo camera, written from its simulation entry.
python3 - share/demo-cameras.json "$tmp" <<'PY'
import json, re, sys
cam = json.load(open(sys.argv[1]))["cameras"][0]
features = [("BacklightCompensation", "videoProcAmp"), ("Brightness", "videoProcAmp"),
            ("ColorEnable", "videoProcAmp"), ("Contrast", "videoProcAmp"),
            ("Exposure", "cameraControl"), ("Focus", "cameraControl"), ("Gain", "videoProcAmp"),
            ("Gamma", "videoProcAmp"), ("Hue", "videoProcAmp"), ("Iris", "cameraControl"),
            ("Pan", "cameraControl"), ("Roll", "cameraControl"),
            ("Saturation", "videoProcAmp"), ("Sharpness", "videoProcAmp"),
            ("Tilt", "cameraControl"), ("WhiteBalance", "videoProcAmp"), ("Zoom", "cameraControl")]
safe = re.sub(r"[ _+]", "_", re.sub(r"[^A-Za-z0-9 _+]", "", cam["name"].strip()))
def profile(turned):
    lines = ["[Camera Settings]", "Camera Name=" + safe, "Camera Path=" + cam["path"]]
    for name, family in features:
        c = cam.get(family, {}).get(name)
        if not c or c.get("unsupported"):
            continue
        if c.get("caps", 2) & 3 == 3:
            automatic = c.get("flags", 2) == 1
            lines.append("%sAUTO=%d" % (name, int(automatic != turned)))
        lines.append("%s=%d" % (name, c["value"]))
    plf = cam.get("videoProcAmp", {}).get("PowerLineFrequency")
    if plf and not plf.get("unsupported"):
        lines.append("Frequency=%d" % (50 if plf["value"] == 1 else 60))
    low = cam.get("cameraControl", {}).get("AutoExposurePriority", {}).get("value", 0)
    lines.append("LowLightCompensation=%d" % (1 if low == 1 else 0))
    return "\r\n".join(lines) + "\r\n"
open(sys.argv[2] + "/same.ccs", "w", newline="").write(profile(False))
open(sys.argv[2] + "/switching.ccs", "w", newline="").write(profile(True))
PY

measure() {  # measure <program> <profile> -> one wall time in microseconds per line
  local program=$1 profile=$2 i start end rc
  for ((i = 0; i < runs; i++)); do
    rm -rf "$tmp/home"
    mkdir -p "$tmp/home/Documents/Lumora6"
    printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
    cp share/demo-cameras.json "$tmp/cameras.json"
    start=$(date +%s%N)
    rc=0
    env HOME="$tmp/home" XDG_DOCUMENTS_DIR="$tmp/home/Documents" XDG_RUNTIME_DIR="$tmp" \
      QT_QPA_PLATFORM=offscreen LUMORA_SIM="$tmp/cameras.json" \
      "$program" "-file:$profile" -silent >/dev/null 2>&1 || rc=$?
    end=$(date +%s%N)
    [ "$rc" -eq 0 ] || { echo "file_apply: $program -file:$profile exited with $rc" >&2; exit 1; }
    echo $(((end - start) / 1000))
  done
}

report() {  # report <label> <program> <profile>
  measure "$2" "$3" | sort -n | awk -v label="$1" '
    { us[NR] = $1 }
    END {
      printf "%-34s median %.1f ms (min %.1f, max %.1f, %d runs)\n",
             label, us[int((NR + 1) / 2)] / 1000, us[1] / 1000, us[NR] / 1000, NR
    }'
}

report "lumora, profile equal to camera" "$lumora" "$tmp/same.ccs"
report "lumora, every auto mode switched" "$lumora" "$tmp/switching.ccs"
report "lumoraweb, profile equal to camera" "$lumoraweb" "$tmp/same.ccs"
report "lumoraweb, every auto mode switched" "$lumoraweb" "$tmp/switching.ccs"
