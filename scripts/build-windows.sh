#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian into build-windows/: velmora.exe,
# velmora-cli.exe and the widget-free test programs (run under Wine by
# scripts/test-windows.sh).
#   scripts/build-windows.sh [--package] [--programs-only]
#     --package        also the installer velmora-<version>-setup.exe and the
#                      portable velmora-<version>-win64.zip in build-windows/
#     --programs-only  the two programs only, no test programs
# Qt for Windows: the prebuilt SDK in ../shared/qt6-mingw beside the clone (or
# in $VELMORA_QT_MINGW_DIR) when there is one, else built from Debian's sources by scripts/windows-sdk/build-sdk.sh
# (about an hour, once). libmosquitto for Windows: built from Debian's source by
# scripts/windows-sdk/build-mosquitto.sh (once); without it velmora-cli.exe
# builds without MQTT. Both are kept in the cache folder $VELMORA_CACHE
# (default ${XDG_CACHE_HOME:-~/.cache}/velmora), outside the source tree.
# Needs: scripts/install-deps.sh windows.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-windows
cache=${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}
jobs=${JOBS:-2}
package=0 tests=1
for arg in "$@"; do
  case $arg in
    --package) package=1 ;;
    --programs-only) tests=0 ;;
    *) echo "usage: $0 [--package] [--programs-only]" >&2; exit 2 ;;
  esac
done
mkdir -p "$cache"

# Qt for Windows.
shared=${VELMORA_QT_MINGW_DIR:-$repo/../shared/qt6-mingw}
if [[ -f $shared/sdk.sh ]]; then
  sdk=$(VELMORA_QT_MINGW_CACHE="$cache/qt6-mingw-6.4.2" bash "$shared/sdk.sh")
else
  sdk=$cache/qt6-mingw-6.4.2-local
  if [[ ! -f $sdk/.built ]]; then
    echo "build-windows: building Qt for Windows from Debian's sources into $sdk (about an hour)"
    bash "$repo/scripts/windows-sdk/build-sdk.sh" "$cache/qt6-mingw-work" "$sdk"
    touch "$sdk/.built"
  fi
fi

# libmosquitto for Windows; a failed build leaves velmora-cli.exe without MQTT.
mosquitto=$cache/mosquitto-mingw-2.0.11
if [[ ! -f $mosquitto/.built && ! -f $mosquitto/.failed ]]; then
  if bash "$repo/scripts/windows-sdk/build-mosquitto.sh" "$cache/mosquitto-mingw-work" "$mosquitto" \
       >"$cache/mosquitto-build.log" 2>&1; then
    touch "$mosquitto/.built"
  else
    echo "build-windows: libmosquitto did not build (see $cache/mosquitto-build.log); velmora-cli.exe has no MQTT" >&2
    mkdir -p "$mosquitto" && touch "$mosquitto/.failed"
  fi
fi
mosquitto_root=
[[ -f $mosquitto/.built ]] && mosquitto_root=$mosquitto

if [[ ! -f $build/build.ninja ]]; then
  "$sdk/bin/qt-cmake" -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_MOSQUITTO_ROOT="$mosquitto_root" -DVELMORA_WERROR=ON
else
  # Warnings are errors here as in the test build: the compiler is the
  # pinned MinGW-w64 of Debian 12, so its warnings are the same everywhere.
  cmake -S "$repo" -B "$build" -DVELMORA_MOSQUITTO_ROOT="$mosquitto_root" -DVELMORA_WERROR=ON >/dev/null
fi
if ((tests)); then
  cmake --build "$build" --parallel "$jobs"
else
  cmake --build "$build" --parallel "$jobs" --target velmora velmora-cli
fi
echo "build-windows: programs in $build"

((package)) || exit 0

# The installed layout, the portable zip of it and the installer around it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=velmora-$version-win64
stage=$build/stage/$name
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
test -f "$stage/velmora.exe" -a -f "$stage/velmora-cli.exe" -a -f "$stage/platforms/qwindows.dll"

zip=$build/$name.zip
rm -f "$zip"
(cd "$build/stage" && find "$name" -type f -print0 | LC_ALL=C sort -z | xargs -0 zip -q -X "$zip")

# The installer's file lists: what to put in, and exactly that to take out.
lists=$build/nsis
rm -rf "$lists" && mkdir -p "$lists"
(
  cd "$stage"
  find . -mindepth 1 -type d | LC_ALL=C sort | while read -r d; do
    d=${d#./}
    printf 'CreateDirectory "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
  find . -type f | LC_ALL=C sort | while read -r f; do
    f=${f#./}
    printf 'SetOutPath "$INSTDIR\\%s"\n' "$(dirname "$f" | sed 's|^\.$||; s|/|\\|g')"
    printf 'File "%s"\n' "$stage/$f"
  done
  printf 'SetOutPath "$INSTDIR"\n'
) | sed 's|\\"$|"|' >"$lists/install-files.nsh"
(
  cd "$stage"
  find . -type f | LC_ALL=C sort | while read -r f; do
    f=${f#./}
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r d; do
    d=${d#./}
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
) >"$lists/uninstall-files.nsh"
setup=$build/velmora-$version-setup.exe
makensis -V2 -DSTAGE="$stage" -DLISTS="$lists" -DOUTFILE="$setup" "$build/velmora.nsi"
echo "build-windows: $setup"
echo "build-windows: $zip"
