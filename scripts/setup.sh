#!/usr/bin/env bash
# Installs what building and testing Tessark needs on a Debian 12 machine.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix cmake ninja-build
  wine wine32:i386 xvfb x11-apps imagemagick
  libboost-dev duktape-dev googletest nlohmann-json3-dev
  clang lld llvm libclang-rt-14-dev
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
