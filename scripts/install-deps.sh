#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the screenshots need,
# when they are missing. Uses sudo when not run as root.
#   --windows: also the Windows cross build, its installer and its tests under
#   Wine (scripts/build-windows.sh, scripts/test-windows.sh).
set -euo pipefail

# qt6-charts-dev needs libqt6opengl6-dev for its CMake files, which Debian 12
# does not pull in by itself. systemd gives check-package.sh systemd-analyze;
# python3-jinja2 renders the MQTT gateway's Home Assistant templates in its tests.
packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-translations-l10n
  fonts-wqy-microhei xvfb xauth
  poppler-utils
  clang libclang-rt-14-dev
  dpkg-dev lintian desktop-file-utils appstream gzip systemd
  libmosquitto-dev mosquitto mosquitto-clients openssl
  python3-jinja2
)
if [[ ${1:-} == --windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix nsis zip unzip wine wine64 dpkg-dev x11-apps x11-utils netpbm xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
