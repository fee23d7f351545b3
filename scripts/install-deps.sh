#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those missing.
# Usage: scripts/install-deps.sh [run|package|test|format]
#   run:     compiler, CMake, Qt 6 and QScintilla for Qt 6, the X client
#            library the window tests link (Qt's own X11 platform uses it),
#            the JSON library of the language server (header-only)
#   package: the same, plus what CPack needs to build the Debian package
#   test:    all of that, plus clang with its sanitizer and fuzzer runtimes and
#            the desktop tools the install tests check the installed files with,
#            and for the window tests a virtual X server, xdotool for real
#            input, xprop for what the server shows, a window manager
#            (openbox) for the tests where focus and activation matter, and
#            Neovim, whose own language client the language server's tests drive
#   format:  clang-format alone
set -euo pipefail

build=(cmake make g++ qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libxcb1-dev
    nlohmann-json3-dev)
# dpkg-shlibdeps finds the package's library dependencies; CPack runs `file`
# to find the binaries it hands to it.
packaging=(dpkg-dev file)
# The validators of the desktop entry and the metadata, the shared MIME
# database with the tools a file manager and xdg-open ask, and an SVG renderer
# to compare the icon's PNG sizes with its SVG.
desktop=(desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
    libglib2.0-bin libgdk-pixbuf2.0-bin librsvg2-common)
case "${1:-run}" in
run) packages=("${build[@]}") ;;
package) packages=("${build[@]}" "${packaging[@]}") ;;
test) packages=("${build[@]}" "${packaging[@]}" clang libclang-rt-14-dev "${desktop[@]}"
    xvfb xdotool x11-utils openbox neovim) ;;
format) packages=(clang-format) ;;
*) echo "usage: $0 [run|package|test|format]" >&2; exit 2 ;;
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
