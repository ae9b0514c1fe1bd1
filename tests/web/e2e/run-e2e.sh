#!/usr/bin/env bash
# The browser tests of the web edition: installs the locked client library (no browser download;
# Debian's chromium is used) and runs them against build/src/web/lumoraweb: the control page,
# its layout on a phone and a desktop, and other web sites trying to change the cameras.
# Usage: tests/web/e2e/run-e2e.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../../build}" && pwd)
cd "$here"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
npm ci --no-audit --no-fund --loglevel=error
for test in control_page_e2e.mjs page_layout_e2e.mjs cross_site_e2e.mjs; do
  node "$test" "$build/src/web/lumoraweb"
done
