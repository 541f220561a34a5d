#!/usr/bin/env bash
# Builds the browser edition: the core compiled to WebAssembly by Debian's Emscripten into
# CORE_DIR, then the page (TypeScript, bundled by esbuild from the npm packages of
# web/package-lock.json) with the core into OUT_DIR, a folder of static files.
#   scripts/build-web.sh [CORE_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-build/web-core}
out=${2:-build/web}

# Debian's Emscripten runs its JavaScript tools with Debian's acorn, which a Node.js from
# elsewhere does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S web -B "$core" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$core" -j "${JOBS:-2}"

# The page's packages, exactly as locked, installed again only when the lock changed.
if [[ ! -f web/node_modules/.package-lock.json || web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
    (cd web && npm ci --no-audit --no-fund)
fi
(cd web && node_modules/.bin/tsc --noEmit -p .)
rm -rf "$out"
node web/build.mjs "$core" "$out"
