#!/usr/bin/env bash
# Installs what building (and, with "test", testing) Brumo needs on Debian 12, when missing.
# Uses sudo when not run as root. The page's npm packages are installed by the build (npm ci).
set -euo pipefail

profile=${1:-run}

build_packages=(
    build-essential cmake ninja-build pkg-config git
    nlohmann-json3-dev libbrotli-dev zlib1g-dev
    libgtest-dev libgmock-dev
    libwebkit2gtk-4.1-dev
    nodejs npm python3 librsvg2-bin
    fonts-noto-cjk fontconfig
)
test_packages=(
    lame ffmpeg sox python3-mutagen eyed3 id3v2
    chromium xvfb xauth dbus dbus-x11 util-linux
    clang-19 libclang-rt-19-dev
    libtag1-dev libbenchmark-dev openssl
    desktop-file-utils binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev
)

packages=("${build_packages[@]}")
if [ "$profile" = test ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    # nodejs/npm count as present when a node of our own is on PATH.
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Every outside program that the build, the program or the tests call, so that a missing one
# shows here by name instead of as a failed or skipped test later.
run_commands=(cmake ninja pkg-config git node npm python3 rsvg-convert fc-list)
test_commands=(
    lame ffmpeg ffprobe sox mid3v2 eyeD3 id3v2 chromium Xvfb xauth dbus-run-session dbus-monitor
    setpriv prlimit mount sha256sum base64 openssl clang++-19 desktop-file-validate
    x86_64-w64-mingw32-windres x86_64-w64-mingw32-gcc x86_64-w64-mingw32-gcc-posix
    x86_64-w64-mingw32-g++-posix
    /usr/lib/wine/wine64
)
commands=("${run_commands[@]}")
if [ "$profile" = test ]; then
    commands+=("${test_commands[@]}")
fi
absent=()
for c in "${commands[@]}"; do
    command -v "$c" >/dev/null 2>&1 || absent+=("$c")
done
if [ ${#absent[@]} -gt 0 ]; then
    echo "Still missing after the install: ${absent[*]}" >&2
    exit 1
fi

# The interface is Japanese: without a font that covers it, every character shows as a box.
if [ -z "$(fc-list :lang=ja family 2>/dev/null)" ]; then
    echo "No font covering Japanese is installed, so Brumo's texts would show as boxes." >&2
    echo "Install one, for example Debian's fonts-noto-cjk." >&2
    exit 1
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
    echo "Brumo's page build needs Node.js 20 or newer (found: $(node --version 2>/dev/null || echo none))." >&2
    exit 1
fi
