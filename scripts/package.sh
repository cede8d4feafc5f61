#!/usr/bin/env bash
# Builds the Debian package with CPack into build/
# (velmora_<version>-<revision>_<arch>.deb) and prints its path. Dependencies
# come from dpkg-shlibdeps.
#
# The programs are built apart from the test build, in build/package, with
# Debian's build flags (dpkg-buildflags with all hardening: fortify, stack
# protector, relro and bindnow, PIE) and without the tests and benchmarks, so
# a fresh clone builds only what the package ships and the test build keeps
# its own flags. The binaries are stripped as dh_strip does
# (scripts/deb-strip.sh).
#   scripts/package.sh            build the package
#   scripts/package.sh --check    build it, then check and try it (scripts/check-package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build package
dir=build/package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes no CPPFLAGS: the preprocessor flags (_FORTIFY_SOURCE) go with the compiler's.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF -DVELMORA_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_STRIP="$PWD/scripts/deb-strip.sh" >/dev/null
cmake --build "$dir"
rm -f build/velmora_*.deb "$dir"/velmora_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
mv "$dir"/velmora_*.deb build/
deb=$(ls build/velmora_*.deb)
echo "$deb"
if [ "${1:-}" = "--check" ]; then
  bash scripts/check-package.sh "$deb"
fi
