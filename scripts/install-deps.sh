#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those missing.
# Usage: scripts/install-deps.sh [run|test]
#   run:  compiler, CMake, Qt 6 and QScintilla for Qt 6, the X client
#         library the window tests link (Qt's own X11 platform uses it)
#   test: the same, plus clang with its sanitizer and fuzzer runtimes, and
#         for the window tests a virtual X server, xdotool for real input
#         and xprop for what the server shows
set -euo pipefail

packages=(cmake make g++ qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libxcb1-dev)
if [ "${1:-run}" = test ]; then
    packages+=(clang libclang-rt-14-dev xvfb xdotool x11-utils)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
