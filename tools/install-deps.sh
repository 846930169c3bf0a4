#!/usr/bin/env bash
# Installs the Debian packages Nimbrel needs that are missing (with sudo when not root).
#   tools/install-deps.sh          what building and starting the program needs
#   tools/install-deps.sh --test   also what the whole test suite needs
set -euo pipefail
source "$(dirname "$0")/script-helpers.sh"

packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools libgl-dev
          # The weather stations' table is made from its list at build time.
          weather-util-data)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth
               g++-mingw-w64-x86-64 wine wine64
               # Wine's own Schannel, which the Windows programs' HTTPS goes through, is GnuTLS
               # (only a recommendation of Wine's).
               libgnutls30
               clang libclang-rt-14-dev strace ccache
               dpkg-dev file
               # The Windows zip (Qt built from its Debian source, the icon) and the pilot's runs
               # under a window manager, driven by xdotool.
               ninja-build zip librsvg2-bin icoutils openbox xdotool wmctrl x11-utils
               # The packages: manual pages made from the programs' help, the Windows
               # installer, and the checks a distributor runs on the .deb.
               help2man nsis lintian appstream man-db
               # The fetch tests' stand-in of the weather service (http.server with ssl).
               python3)
fi

missing=()
for p in "${packages[@]}"; do
    if ! holds "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" 'install ok installed'; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
