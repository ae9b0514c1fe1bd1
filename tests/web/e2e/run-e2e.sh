#!/usr/bin/env bash
# The browser test of the web edition: installs the locked client library (no browser download;
# Debian's chromium is used) and runs the test against build/src/web/lumoraweb.
# Usage: tests/web/e2e/run-e2e.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../../build}" && pwd)
cd "$here"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
npm ci --no-audit --no-fund --loglevel=error
node control_page_e2e.mjs "$build/src/web/lumoraweb"
