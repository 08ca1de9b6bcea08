#!/usr/bin/env bash
# Installs what Krellix needs to build and test on Debian 12, and only what is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
    libgtest-dev googletest libbenchmark-dev
    fonts-dejavu-core fonts-liberation2 xvfb xauth
    # The package's build: cpack asks `file` what each installed file is, dpkg-shlibdeps
    # which libraries the programs need.
    dpkg-dev file
    desktop-file-utils appstream
    qt6-translations-l10n
    # The maps' pk3 files (zip) and their command map pictures (TGA).
    libzip-dev qt6-image-formats-plugins
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
