#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those missing.
# Usage: scripts/install-deps.sh [run|test|format]
#   run:    compiler, CMake, Qt 6 and QScintilla for Qt 6
#   test:   the same, plus clang with its sanitizer and fuzzer runtimes
#   format: clang-format alone
set -euo pipefail

build=(cmake make g++ qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev)
case "${1:-run}" in
run) packages=("${build[@]}") ;;
test) packages=("${build[@]}" clang libclang-rt-14-dev) ;;
format) packages=(clang-format) ;;
*) echo "usage: $0 [run|test|format]" >&2; exit 2 ;;
esac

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
