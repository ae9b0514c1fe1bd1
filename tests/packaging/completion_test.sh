#!/usr/bin/env bash
# The bash completion as the shell calls it: switches of the four programs, profile files after
# "-file:", and for "lumora-deck apply" the pairs of a running lumora (offscreen, demo cameras,
# two profiles), quoted as the command line needs them. Usage: completion_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
lumora_pid=""
cleanup() {
  [ -n "$lumora_pid" ] && kill "$lumora_pid" 2>/dev/null && wait "$lumora_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=../../share/bash-completion/lumora
source "$source_dir/share/bash-completion/lumora"
export PATH=$build/tools/deck:$PATH HOME=$tmp/home
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'

failures=0
# expect "WANTED LINES" WORD...: completes the last WORD (the words as bash splits the line).
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local function
  function=$(complete -p "$1" | sed -E 's/.*-F ([^ ]+) .*/\1/')
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  if [ "$got" != "$(printf '%s\n' "$wanted" | sort)" ]; then
    echo "FAIL: $* -> [$got], wanted [$wanted]"
    failures=$((failures + 1))
  fi
}

mkdir -p "$tmp/profiles/sub" && cd "$tmp/profiles" && touch a.ccs b.txt "my studio.ccs"
expect "-file:" lumora -fi
expect $'a.ccs\nmy studio.ccs\nsub' lumora -file : ""
expect "my studio.ccs" lumora -file : my
expect $'--headless\n--help' lumoraweb --he
expect "127.0.0.1" lumoraweb --bind 127
expect "--snapshot" lumora-probe --sn
expect $'list\napply\n--timeout\n--help' lumora-deck ""
# Nobody answers before lumora has run: no pairs, at once.
expect "" lumora-deck apply ""

data=$HOME/Documents/Lumora6
mkdir -p "$data/Lumora_Demo_PTZ_Camera"
printf '[Lumora-Settings]\r\nInitialInfo=1\r\n' >"$data/Lumora.ini"
for profile in Studio Night; do
  cp "$source_dir/tests/fixtures/profiles/demo_ptz_new_profile.ccs" \
    "$data/Lumora_Demo_PTZ_Camera/$profile.ccs"
done
cp "$source_dir/share/demo-cameras.json" "$tmp/cameras.json"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LUMORA_SIM="$tmp/cameras.json" \
  "$build/src/desktop/lumora" >"$tmp/lumora.log" 2>&1 &
lumora_pid=$!
for _ in $(seq 50); do
  lumora-deck list --timeout 0.2 >/dev/null 2>&1 && break
  sleep 0.2
done

expect $'Lumora\\ Demo\\ PTZ\\ Camera\\ -\\ Night\nLumora\\ Demo\\ PTZ\\ Camera\\ -\\ Studio' \
  lumora-deck apply ""
expect 'Lumora\ Demo\ PTZ\ Camera\ -\ Studio' lumora-deck apply 'Lumora\ Demo\ PTZ\ Camera\ -\ S'
expect "Lumora Demo PTZ Camera - Night" lumora-deck --timeout 2 apply '"Lumora Demo PTZ Camera - N'
expect "--timeout" lumora-deck apply "Lumora Demo PTZ Camera - Night" ""

if [ "$failures" -ne 0 ]; then
  echo "lumora's log:" && cat "$tmp/lumora.log"
  exit 1
fi
echo "completion cases passed"
