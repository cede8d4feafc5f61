#!/usr/bin/env bash
# Builds libmosquitto (the MQTT client library of velmora-cli mqtt) for 64-bit
# Windows from Debian's mosquitto 2.0.11 source package, with Debian's MinGW-w64
# (posix threads) and Debian's patches applied. Client library only, without
# TLS (no MinGW OpenSSL on Debian): the Windows gateway talks plain MQTT.
# About a minute on two cores.
#   usage: build-mosquitto.sh WORK_DIR PREFIX
set -euo pipefail
work=$1 prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work" "$prefix"
work=$(cd "$work" && pwd) prefix=$(cd "$prefix" && pwd)

if [[ ! -f $work/src/.fetched ]]; then
  rm -rf "$work/src" "$work/get"
  mkdir -p "$work/get" "$work/apt/lists/partial"
  uris=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
         grep -o -E 'https?://[^ ]*/debian/?$' | head -1 || true)
  [[ -n $uris ]] || { echo "$0: no Debian archive entry in /etc/apt/sources.list*" >&2; exit 1; }
  echo "deb-src ${uris%/} bookworm main" >"$work/apt/sources.list"
  apt_opts=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o Dir::State::Lists="$work/apt/lists")
  apt-get "${apt_opts[@]}" update -qq
  (cd "$work/get" && apt-get "${apt_opts[@]}" source --download-only mosquitto)
  dsc=$(ls "$work"/get/mosquitto_2.0.11-*.dsc | head -1)
  dpkg-source --no-check -x "$dsc" "$work/src"
  # The Windows branch of its threading option expects a Visual C++ pthreads
  # build; MinGW has its own winpthread.
  sed -i 's|^\t\tif (CMAKE_CL_64)|\t\tif (MINGW)\n\t\t\tset (PTHREAD_LIBRARIES pthread)\n\t\telseif (CMAKE_CL_64)|' \
    "$work/src/CMakeLists.txt"
  touch "$work/src/.fetched"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" \
  -DWITH_TLS=OFF -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF \
  -DDOCUMENTATION=OFF -DWITH_CJSON=OFF -DWITH_LIB_CPP=OFF -DWITH_SRV=OFF -DWITH_THREADING=ON
cmake --build "$work/build" --parallel "${JOBS:-2}"
cmake --install "$work/build"
# Its install rules leave out the import library.
install -m 644 "$work/build/lib/libmosquitto.dll.a" "$prefix/lib/libmosquitto.dll.a"
echo "build-mosquitto: done in $prefix"
