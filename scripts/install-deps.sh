#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running the tool need, when missing.
set -euo pipefail

packages=(
    cmake g++ make ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox fonts-dejavu-core fonts-wine file
    time
    translate-toolkit gettext libre2-dev clang-tidy
    desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin lintian dpkg-dev fakeroot
    man-db groff-base bash-completion fonts-noto-cjk fonts-noto-color-emoji
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID != 0)) && sudo=(sudo)
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
