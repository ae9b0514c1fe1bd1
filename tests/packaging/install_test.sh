#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the programs, the launcher entry,
# its icon, the AppStream entry, the manual pages, the user unit (naming the program under this
# prefix), bash completion, the demo cameras, the vendor-control files and the documentation land
# where desktops and the programs look for them; the entry must pass desktop-file-validate. Exits
# 77 (skipped) when desktop-file-validate is missing.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
for f in bin/lumora bin/lumoraweb bin/lumora-probe bin/lumora-deck libexec/lumora/lumoraweb-window \
         share/applications/lumora.desktop \
         share/icons/hicolor/scalable/apps/lumora.svg \
         share/metainfo/org.lumora.Lumora.metainfo.xml \
         share/man/man1/lumora.1.gz share/man/man1/lumoraweb.1.gz \
         share/man/man1/lumora-probe.1.gz share/man/man1/lumora-deck.1.gz \
         share/systemd/user/lumoraweb.service \
         share/bash-completion/completions/lumora share/bash-completion/completions/lumora-deck \
         share/lumora/demo-cameras.json share/lumora/vendor-controls/logitech.controls \
         share/doc/lumora/README.md share/doc/lumora/desktop.md share/doc/lumora/copyright; do
  if [ ! -e "$prefix/$f" ]; then
    echo "missing after install: $f"
    status=1
  fi
done
for p in lumora lumoraweb lumora-probe lumora-deck; do
  [ -x "$prefix/bin/$p" ] || { echo "not executable: bin/$p"; status=1; }
done
grep -qx "ExecStart=$prefix/bin/lumoraweb --headless" \
  "$prefix/share/systemd/user/lumoraweb.service" || {
  echo "the user unit does not start $prefix/bin/lumoraweb --headless"
  status=1
}
# The unit is well-formed and sandboxed: systemd reads it without complaint (its manual page is
# not on this prefix's path), and it leaves the program little beyond the network, the cameras and
# its data folder (an exposure of at most 2.5 of 10, "OK").
if command -v systemd-analyze >/dev/null; then
  runtime=$(mktemp -d)
  unit="$prefix/share/systemd/user/lumoraweb.service"
  XDG_RUNTIME_DIR=$runtime systemd-analyze --user verify --man=no "$unit" || {
    echo "systemd-analyze verify finds fault with the user unit"
    status=1
  }
  XDG_RUNTIME_DIR=$runtime systemd-analyze --user security --offline=true --threshold=25 \
    "$unit" >"$runtime/security.txt" 2>&1 || {
    echo "the user unit is not sandboxed enough: $(tail -1 "$runtime/security.txt")"
    status=1
  }
  rm -rf "$runtime"
else
  echo "systemd-analyze missing: the user unit was not verified"
fi
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/lumora.svg" || {
  echo "the icon is not an SVG picture"
  status=1
}
# The installed programs read the installed vendor-control files, not the source tree's.
files=$(HOME=$prefix LUMORA_SIM=$prefix/none.json "$prefix/bin/lumora-probe" --json |
        grep -c "\"$prefix/share/lumora/vendor-controls/.*\.controls\"" || true)
if [ "$files" -lt 3 ]; then
  echo "lumora-probe did not read the installed vendor-control files"
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"

if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate missing: the entry was not validated"
  exit 77
fi
desktop-file-validate "$prefix/share/applications/lumora.desktop"
echo "installed and valid"
