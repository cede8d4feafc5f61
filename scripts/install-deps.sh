#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing. Uses sudo
# when not run as root.
#   scripts/install-deps.sh                  everything (scripts/test.sh, CI)
#   scripts/install-deps.sh run build        what building and running need (scripts/run.sh)
#   scripts/install-deps.sh build package    what the Debian package needs (scripts/package.sh)
#   scripts/install-deps.sh windows          the Windows cross build, its installer and its tests
#                                            under Wine (scripts/build-windows.sh, scripts/test-windows.sh)
set -euo pipefail

# run: what the programs need beyond the libraries the build pulls in: the
# Chinese font of the interface and Qt's own translations.
run=(qt6-translations-l10n fonts-wqy-microhei)
# build: compilers and libraries. qt6-charts-dev needs libqt6opengl6-dev for
# its CMake files, which Debian 12 does not pull in by itself; gzip packs the
# man pages.
build=(
  cmake ninja-build g++ pkg-config ccache gzip
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libmosquitto-dev
)
# test: a display server for the screenshots, clang for the fuzzers and
# sanitizers, a broker for the MQTT tests, openssl for their certificates.
# poppler-utils reads the service report's PDF back; python3-jinja2 renders the
# MQTT gateway's Home Assistant templates.
test=(xvfb xauth clang libclang-rt-14-dev mosquitto mosquitto-clients openssl poppler-utils python3-jinja2)
# package: Debian's build flags and checks of the package (systemd-analyze
# verifies the gateway's unit).
package=(dpkg-dev lintian desktop-file-utils appstream systemd)
# windows: MinGW-w64, NSIS, Wine and the tools of the Windows tests.
windows=(g++-mingw-w64-x86-64-posix nsis zip unzip wine wine64 dpkg-dev x11-apps x11-utils netpbm xdotool)

sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(run build test package)
packages=()
for set in "${sets[@]}"; do
  case "$set" in
    run) packages+=("${run[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *) echo "install-deps.sh: unknown set $set (run, build, test, package, windows)" >&2; exit 2 ;;
  esac
done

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
