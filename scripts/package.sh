#!/usr/bin/env bash
# Builds the Debian package with CPack into build/ (velmora_<version>_<arch>.deb)
# and prints its path. Dependencies come from dpkg-shlibdeps.
#   scripts/package.sh            build the package
#   scripts/package.sh --check    build it, then check and try it (scripts/check-package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
rm -f build/velmora_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/velmora_*.deb)
echo "$deb"
if [ "${1:-}" = "--check" ]; then
  bash scripts/check-package.sh "$deb"
fi
