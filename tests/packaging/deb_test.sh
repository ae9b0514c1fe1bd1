#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it (scripts/package) and checks it with lintian,
# its AppStream entry with appstreamcli, its menu entry with desktop-file-validate and its manual
# pages with man --warnings. Then, in a throw-away copy of this machine (an overlay over / in a
# mount and network namespace of its own, so the machine itself never changes and runs beside
# each other do not meet), installs it with dpkg -i, runs each program from /usr/bin, serves one
# page with the user unit's command on the demo cameras, verifies the unit with systemd-analyze,
# removes the package with dpkg -r and checks that nothing of it is left outside the user's home.
# The throw-away install needs root (CI runs as root); otherwise it is skipped with a note.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
# The mounts live and die with the namespace below.
trap 'rm -rf "$work"' EXIT
fail() {
  echo "deb test: $*" >&2
  exit 1
}

SECONDS=0
deb=$(scripts/package)
echo "deb test: $deb, $(stat -c %s "$deb") bytes, packed in ${SECONDS}s"
SECONDS=0
dpkg-deb -x "$deb" "$work/contents"
share=$work/contents/usr/share

# Each tool's findings are shown when it fails.
findings=$(lintian --fail-on error,warning "$deb" 2>&1) ||
  fail "lintian: $(grep -v 'running with root privileges' <<<"$findings")"
findings=$(appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml 2>&1) ||
  fail "appstreamcli: $findings"
newest=$(grep -o -m1 '<release version="[^"]*"' "$share"/metainfo/*.metainfo.xml | cut -d'"' -f2)
[ "$newest" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the AppStream entry's newest release is $newest, the package is $(dpkg-deb -f "$deb" Version)"
findings=$(desktop-file-validate "$share/applications/lumora.desktop" 2>&1) || true
[ -z "$findings" ] || fail "desktop-file-validate: $findings"
for page in "$share"/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $(basename "$page"): $warnings"
done
[ "$(find "$share/man/man1" -name '*.1.gz' | wc -l)" -eq 4 ] || fail "four manual pages expected"

echo "deb test: lintian, AppStream, menu entry and manual pages clean, checked in ${SECONDS}s"
if [ "$(id -u)" -ne 0 ]; then
  echo "deb test: SKIPPED the throw-away install (needs root)"
  exit 0
fi
SECONDS=0

# Runs inside the throw-away root, as a user would after installing.
installed_checks() {
  set -euo pipefail
  export LC_ALL=C.UTF-8
  dpkg -i /tmp/lumora.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; return 1; }
  local home=/tmp/lumora-home
  mkdir -p "$home"
  cp /usr/share/lumora/demo-cameras.json "$home/cameras.json"
  user() { env -i PATH=/usr/bin:/bin HOME="$home" LUMORA_SIM="$home/cameras.json" "$@"; }
  check() {  # check WHAT COMMAND...: the command must succeed
    local what=$1
    shift
    "$@" || { echo "installed: $what failed" >&2; return 1; }
  }

  for program in lumora lumoraweb lumora-probe lumora-deck; do
    check "$program from /usr/bin" test "$(user sh -c "command -v $program")" = "/usr/bin/$program"
  done
  check "lumora -help" grep -qx '.* -trace' <<<"$(user timeout 30 lumora -help 2>&1 || true)"
  check "lumoraweb --help" grep -q -- '--headless' <<<"$(user lumoraweb --help)"
  check "lumoraweb's window program" test -x /usr/libexec/lumora/lumoraweb-window
  check "lumoraweb without its window needs no Qt" bash -c '! ldd /usr/bin/lumoraweb | grep -q libQt'
  check "lumora-probe --help" grep -q -- '--snapshot' <<<"$(user lumora-probe --help)"
  check "lumora-deck --help" grep -q 'lumora-deck apply' <<<"$(user lumora-deck --help)"
  check "lumora-probe on the demo cameras" grep -q 'Lumora Demo PTZ Camera' <<<"$(user lumora-probe)"
  check "man lumora" grep -q 'lumora - keep webcam settings' <<<"$(man -P cat lumora 2>/dev/null)"
  check "the menu entry's icon" test -f "/usr/share/icons/hicolor/scalable/apps/$(
    sed -n 's/^Icon=//p' /usr/share/applications/lumora.desktop).svg"
  check "bash completion" bash -c \
    'source /usr/share/bash-completion/completions/lumora-deck && complete -p lumora-deck >/dev/null'

  # The user unit's own command, on the demo cameras, for one page.
  # Where pkg-config systemd says user units belong.
  local unit=/usr/lib/systemd/user/lumoraweb.service command
  command=$(sed -n 's/^ExecStart=//p' "$unit")
  check "the unit's command runs /usr/bin/lumoraweb --headless" \
    test "$command" = "/usr/bin/lumoraweb --headless"
  # shellcheck disable=SC2086 # the unit's command line, split as systemd splits this one
  env -i PATH=/usr/bin:/bin HOME="$home" LUMORA_SIM="$home/cameras.json" $command \
    >"$home/web.log" 2>&1 &
  local web=$!
  for _ in $(seq 300); do
    grep -q 'Control page:' "$home/web.log" && break
    kill -0 "$web" 2>/dev/null || break
    sleep 0.1
  done
  local page
  page=$(curl -sf --max-time 10 http://127.0.0.1:8080/ || true)
  kill -TERM "$web"
  local code=0
  wait "$web" || code=$?
  grep -q 'Lumora Demo PTZ Camera' <<<"$page" || {
    echo "installed: lumoraweb served no page with the demo cameras; its log:" >&2
    cat "$home/web.log" >&2
    return 1
  }
  check "lumoraweb ends with 0 on SIGTERM (was $code)" test "$code" -eq 0
  check "lumoraweb keeps its settings in the user's documents" \
    test -f "$home/Documents/Lumoraweb/Lumoraweb.ini"

  if command -v systemd-analyze >/dev/null; then
    local runtime
    runtime=$(mktemp -d)
    check "systemd-analyze --user verify" \
      env XDG_RUNTIME_DIR="$runtime" systemd-analyze --user verify "$unit"
    check "the user unit is sandboxed (exposure at most 2.5)" bash -c \
      'XDG_RUNTIME_DIR=$1 systemd-analyze --user security --offline=true --threshold=25 "$2" \
        >/dev/null' _ "$runtime" "$unit"
    rm -rf "$runtime"
  else
    echo "installed: systemd-analyze missing: the user unit was not verified"
  fi

  dpkg -r lumora >>/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; return 1; }
  check "dpkg -r leaves no package state" \
    test -z "$(dpkg-query -W -f='${db:Status-Status}' lumora 2>/dev/null | grep -v not-installed)"
}

# Mounts the throw-away root, runs the checks in it, and lists what the package left: everything
# in the overlay's upper layer beyond the user's home, the package file itself, dpkg's own records,
# the caches that dpkg's triggers rebuild, and man's cache of formatted pages (which man-db's daily
# job clears of removed pages).
in_throwaway_root() {
  set -euo pipefail
  local work=$1 root=$1/root upper=$1/layer/upper
  mkdir -p "$work/layer" "$root"
  mount -t tmpfs -o size=1g tmpfs "$work/layer"
  mkdir "$upper" "$work/layer/work"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$upper,workdir=$work/layer/work" "$root" ||
    { echo "deb test: cannot mount an overlay over / for the throw-away install" >&2; return 1; }
  for dir in dev sys; do mount --rbind "/$dir" "$root/$dir"; done
  mount -t proc proc "$root/proc"
  ip link set lo up
  cp "$2" "$root/tmp/lumora.deb"
  chroot "$root" /bin/bash -c "$(declare -f installed_checks); installed_checks"

  local left
  left=$(cd "$upper" && find . -mindepth 1 ! \( -type d -exec test -d "/{}" \; \) -print |
    { grep -v -E '^\./(tmp/(lumora\.deb|lumora-home|dpkg\.log|tmp\.[^/]*)(/|$)|var/lib/dpkg/|var/log/(dpkg|alternatives)\.log$|var/cache/(man|debconf)/|usr/share/icons/hicolor/icon-theme\.cache$|usr/share/applications/mimeinfo\.cache$)' ||
      true; })
  if [ -n "$left" ]; then
    echo "deb test: left behind after dpkg -r (or changed on the system):" >&2
    echo "$left" >&2
    return 1
  fi
}

# A PID namespace too: whatever the checks leave running ends with them.
unshare --mount --net --pid --fork --propagation private -- bash -c \
  "$(declare -f installed_checks in_throwaway_root); in_throwaway_root \"\$@\"" _ "$work" "$deb" ||
  fail "the installed package failed (above)"
echo "deb test: installed, ran, removed, nothing left, in ${SECONDS}s"
