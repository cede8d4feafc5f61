#!/usr/bin/env bash
# Builds the Qt 6.4.2 SDK for 64-bit Windows that scripts/build-windows.sh
# uses when no prebuilt one lies beside the clone (../shared/qt6-mingw): Debian's
# MinGW-w64 with posix threads (g++-mingw-w64-x86-64-posix), Debian's own Qt
# 6.4.2 as host tools (qt6-base-dev, qt6-base-dev-tools), and the sources of
# Debian's qt6-base, qt6-serialport and qt6-charts source packages, fetched
# with apt-get source through a deb-src list made from the machine's own
# Debian archive entries.
# Modules: Core Gui Widgets Network Test Xml Concurrent SerialPort Charts; no
# OpenGL, SQL or D-Bus. About an hour on two cores.
#   usage: [ADDON_SOURCES=DIR] build-sdk.sh WORK_DIR PREFIX
set -euo pipefail
work=$1 prefix=$2
jobs=${JOBS:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work" "$prefix"
work=$(cd "$work" && pwd) prefix=$(cd "$prefix" && pwd)

# Sources: qtbase from Debian's qt6-base source package; qtserialport and
# qtcharts from ADDON_SOURCES (a folder holding qtserialport-6.4.2.tar.xz and
# qtcharts-6.4.2.tar.xz, as ../shared/qt6-mingw/src does) when given, else from
# Debian's qt6-serialport and qt6-charts source packages.
if [[ ! -f $work/src/.fetched ]]; then
  rm -rf "$work/src"
  mkdir -p "$work/src" "$work/apt/lists/partial"
  uris=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
         grep -o -E 'https?://[^ ]*/debian/?$' | head -1 || true)
  [[ -n $uris ]] || { echo "$0: no Debian archive entry in /etc/apt/sources.list*" >&2; exit 1; }
  echo "deb-src ${uris%/} bookworm main" >"$work/apt/sources.list"
  apt_opts=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o Dir::State::Lists="$work/apt/lists")
  apt-get "${apt_opts[@]}" update
  cd "$work/src"
  packages=(qt6-base=6.4.2+dfsg-10)
  [[ -n ${ADDON_SOURCES:-} ]] || packages+=(qt6-serialport=6.4.2-2 qt6-charts=6.4.2-3)
  apt-get "${apt_opts[@]}" source --download-only "${packages[@]}"
  unpack() { mkdir -p "$2" && tar -xf "$1" -C "$2" --strip-components=1; }
  unpack qt6-base_6.4.2+dfsg.orig.tar.xz qtbase
  for m in qtserialport qtcharts; do
    if [[ -n ${ADDON_SOURCES:-} ]]; then
      unpack "$ADDON_SOURCES/$m-6.4.2.tar.xz" "$m"
    else
      unpack "qt6-${m#qt}_6.4.2.orig.tar.xz" "$m"
    fi
  done
  touch "$work/src/.fetched"
fi

if [[ ! -f $work/qtbase.done ]]; then
  mkdir -p "$work/qtbase" && cd "$work/qtbase"
  "$work/src/qtbase/configure" -prefix "$prefix" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -qt-host-path /usr -release -strip -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-feature-sql -no-feature-printsupport \
    -no-feature-accessibility -no-feature-tabletevent \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -no-icu \
    -- -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
       -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake"
  cmake --build . --parallel "$jobs"
  cmake --install .
  touch "$work/qtbase.done"
fi

for m in qtserialport qtcharts; do
  [[ -f $work/$m.done ]] && continue
  mkdir -p "$work/$m" && cd "$work/$m"
  "$prefix/bin/qt-configure-module" "$work/src/$m"
  cmake --build . --parallel "$jobs"
  cmake --install .
  touch "$work/$m.done"
done

# Relocatable: the Qt toolchain file chain-loads the MinGW toolchain file kept inside the SDK.
cp "$here/mingw-w64.cmake" "$prefix/lib/cmake/Qt6/mingw-w64.cmake"
sed -i 's|^set(__qt_initially_configured_toolchain_file ".*")|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")|' \
  "$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
echo "build-sdk: done in $prefix"
