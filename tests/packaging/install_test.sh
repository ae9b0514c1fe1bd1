#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the programs, the launcher entry,
# its icon and the documentation land where desktops look for them; the entry must pass
# desktop-file-validate. Exits 77 (skipped) when desktop-file-validate is missing.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
for f in bin/lumora bin/lumoraweb bin/lumora-probe bin/lumora-deck \
         share/applications/lumora.desktop \
         share/icons/hicolor/scalable/apps/lumora.svg \
         share/doc/lumora/README.md share/doc/lumora/desktop.md; do
  if [ ! -e "$prefix/$f" ]; then
    echo "missing after install: $f"
    status=1
  fi
done
for p in lumora lumoraweb lumora-probe lumora-deck; do
  [ -x "$prefix/bin/$p" ] || { echo "not executable: bin/$p"; status=1; }
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/lumora.svg" || {
  echo "the icon is not an SVG picture"
  status=1
}
[ "$status" -eq 0 ] || exit "$status"

if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate missing: the entry was not validated"
  exit 77
fi
desktop-file-validate "$prefix/share/applications/lumora.desktop"
echo "installed and valid"
