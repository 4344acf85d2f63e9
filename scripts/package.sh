#!/usr/bin/env bash
# Builds Tessark and installs it into build/dist/ (bin/, lib/, include/, platform/,
# share/tessark/, the CMake package in lib/cmake/Tessark), then prints that folder.
# The build folder is $TESSARK_BUILD_DIR, by default build/ in the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
"$root/scripts/build.sh" >&2
rm -rf "$build/dist"
cmake --install "$build" --prefix "$build/dist" >/dev/null
echo "$build/dist"
