#!/usr/bin/env bash
# Wall time of applying a profile from the command line, "-file:PROFILE -silent", with the desktop
# tool and the web edition on the demo cameras (Qt's offscreen platform set, as a desktop session
# would have a display): a profile equal to the first camera's state, and one that switches every
# automatic mode it has. The floor is a minimal QCoreApplication program that reads the same
# profile (bench_floor_profile_reader). Every round runs each case once, floor first, each from a
# fresh copy of the demo cameras and a fresh home folder; a case's ratio is taken against the floor
# of its own round, and medians with their ranges are printed. A second build folder adds that
# build's programs to the same rounds (figures before and after a change). Usage:
#   bench/file_apply.sh [build-dir] [runs] [earlier-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
before=${3:-}
floor=$build/bench/bench_floor_profile_reader
for p in "$build/src/desktop/lumora" "$build/src/web/lumoraweb" "$floor"; do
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

# The cases: label, program, profile. The floor comes first in every round.
labels=("floor: QCoreApplication reading the profile")
programs=("$floor")
profiles=("$tmp/same.ccs")
add_cases() {  # add_cases <build-dir> <label suffix>
  labels+=("lumora, profile equal to camera$2" "lumora, every auto mode switched$2"
    "lumoraweb, profile equal to camera$2" "lumoraweb, every auto mode switched$2")
  programs+=("$1/src/desktop/lumora" "$1/src/desktop/lumora" "$1/src/web/lumoraweb"
    "$1/src/web/lumoraweb")
  profiles+=("$tmp/same.ccs" "$tmp/switching.ccs" "$tmp/same.ccs" "$tmp/switching.ccs")
}
add_cases "$build" ""
[ -z "$before" ] || add_cases "$before" " (earlier build)"

once() {  # once <program> <profile> -> wall time in microseconds
  local program=$1 profile=$2 start end rc=0
  rm -rf "$tmp/home"
  mkdir -p "$tmp/home/Documents/Lumora6"
  printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$tmp/home/Documents/Lumora6/Lumora.ini"
  cp share/demo-cameras.json "$tmp/cameras.json"
  start=$(date +%s%N)
  env HOME="$tmp/home" XDG_DOCUMENTS_DIR="$tmp/home/Documents" XDG_RUNTIME_DIR="$tmp" \
    QT_QPA_PLATFORM=offscreen LUMORA_SIM="$tmp/cameras.json" \
    "$program" "-file:$profile" -silent >/dev/null 2>&1 || rc=$?
  end=$(date +%s%N)
  [ "$rc" -eq 0 ] || { echo "file_apply: $program -file:$profile exited with $rc" >&2; exit 1; }
  echo $(((end - start) / 1000))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < runs; round++)); do
  floorUs=0
  for i in "${!labels[@]}"; do
    us=$(once "${programs[$i]}" "${profiles[$i]}")
    ((i == 0)) && floorUs=$us
    echo "$i $us $floorUs" >>"$tmp/times"
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

for i in "${!labels[@]}"; do
  awk -v case="$i" -v label="${labels[$i]}" '
    function median(a, n,    k, j, t) {
      for (k = 2; k <= n; k++) { t = a[k]; for (j = k - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return a[int((n + 1) / 2)]
    }
    $1 == case { n++; ms[n] = $2 / 1000; r[n] = $2 / $3 }
    END {
      m = median(ms, n); q = median(r, n)
      if (case == 0)
        printf "%-46s median %6.1f ms (%.1f-%.1f), %d runs\n", label, m, ms[1], ms[n], n
      else
        printf "%-46s median %6.1f ms (%.1f-%.1f), %.2fx the floor (%.2f-%.2f)\n",
               label, m, ms[1], ms[n], q, r[1], r[n]
    }' "$tmp/times"
done
