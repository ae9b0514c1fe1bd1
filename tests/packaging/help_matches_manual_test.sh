#!/usr/bin/env bash
# Each program's own help and its manual page must name the same switches. Both sides are read,
# not listed here: the help as the program prints it (-help for lumora, which needs a camera and
# gets the demo ones; --help for the others), the manual page from the switches its OPTIONS
# section describes. Usage: help_matches_manual_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

declare -A binaries=(
  [lumora]=src/desktop/lumora [lumoraweb]=src/web/lumoraweb
  [lumora-probe]=tools/probe/lumora-probe [lumora-deck]=tools/deck/lumora-deck)

# The switches named in a text: words that start with - or -- after a blank, quote or bracket,
# with the colon of "-file:" kept.
switches() {
  sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' |
    grep -oE '(^|[][[:space:]"(,])--?[A-Za-z][A-Za-z0-9-]*:?' | sed -E 's/^[^-]+//' | sort -u
}

help_text() {
  local program=$1 binary=$build/${binaries[$1]}
  if [ "$program" = lumora ]; then
    cp "$source_dir/share/demo-cameras.json" "$tmp/cameras.json"
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" LUMORA_SIM="$tmp/cameras.json" \
      timeout 30 "$binary" -help 2>&1 || true
  else
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" timeout 30 "$binary" --help 2>&1
  fi
}

# The first line of each entry of OPTIONS, where the switches stand.
manual_options() {
  LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$1" 2>/dev/null |
    sed -n '/^OPTIONS$/,/^[A-Z]/p' | grep -E '^ {7}-'
}

status=0
checked=0
for program in lumora lumoraweb lumora-probe lumora-deck; do
  [ -x "$build/${binaries[$program]}" ] || continue
  page=$build/share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    echo "$program: no manual page $page (scdoc missing?)"
    status=1
    continue
  fi
  help_text "$program" | switches >"$tmp/help"
  manual_options "$page" | switches >"$tmp/manual"
  if [ ! -s "$tmp/help" ] || [ ! -s "$tmp/manual" ]; then
    echo "$program: no switches found in its help or its manual page"
    status=1
  elif ! diff -u --label "$program help" --label "$program.1 OPTIONS" "$tmp/help" "$tmp/manual"; then
    status=1
  fi
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "no program built"; exit 1; }
[ "$status" -eq 0 ] && echo "help and manual page agree for $checked programs"
exit "$status"
