#!/usr/bin/env bash
# Checks a built package the way Debian would, then unpacks it into a
# temporary root, verifies the systemd unit, and runs the installed programs:
# velmora-cli --help, and the installed velmora-cli polling the installed
# velmora-sim.
#   scripts/check-package.sh build/velmora_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")

echo "== contents"
dpkg-deb --contents "$deb" | awk '{print $6}'

echo "== lintian --pedantic --info"
# Errors fail the check, and so do the tags of Debian's build flags and
# stripping; other warnings are printed for the reader.
tags=$(lintian --pedantic --info --tag-display-limit 0 --fail-on error "$deb") \
  || { printf '%s\n' "$tags"; echo "lintian found errors" >&2; exit 1; }
printf '%s\n' "$tags"
if printf '%s\n' "$tags" | grep -E '^[EWIPX]: .*(hardening-|binary-has-unneeded-section)'; then
  echo "the programs lack Debian's build flags or carry unneeded sections" >&2
  exit 1
fi

root=$(mktemp -d)
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$root"; }
trap cleanup EXIT
dpkg -x "$deb" "$root"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/velmora.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

# The unit names /usr/bin/velmora-cli, which exists once the package is
# installed but not on the machine that checks it: systemd-analyze checks a
# copy whose ExecStart names the unpacked program instead, as an instance
# (a template alone cannot be loaded). Its man page is checked in the package
# (--man=no: the host's man database does not know it). A warning (an unknown
# key, a bad value) fails the check as an error does.
echo "== systemd-analyze verify"
unit="$root/usr/lib/systemd/system/velmora-mqtt@.service"
[ -f "$unit" ] || { echo "the package has no $unit" >&2; exit 1; }
[ -f "$root/usr/share/man/man1/velmora-cli.1.gz" ] || { echo "the unit's man page is missing" >&2; exit 1; }
mkdir -p "$root/verify"
sed "s#/usr/bin/velmora-cli#$root/usr/bin/velmora-cli#g" "$unit" > "$root/verify/velmora-mqtt@check.service"
verify_out=$(systemd-analyze verify --man=no "$root/verify/velmora-mqtt@check.service" 2>&1) \
  || { echo "$verify_out" >&2; echo "systemd-analyze verify failed" >&2; exit 1; }
[ -z "$verify_out" ] || { echo "$verify_out" >&2; echo "systemd-analyze verify warned" >&2; exit 1; }
echo "velmora-mqtt@.service verified"

# The installed programs, with settings and port numbers in the temporary root.
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
mkdir -p "$HOME"
echo "== installed velmora-cli --help"
"$root/usr/bin/velmora-cli" --help | head -3
echo "== installed programs' --version against the package's version"
version=$(dpkg-deb -f "$deb" Version)
for program in velmora velmora-cli velmora-sim; do
  shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version)
  echo "$shown"
  [ "$shown" = "$program ${version%-*}" ] || { echo "$program --version does not say ${version%-*}" >&2; exit 1; }
done
echo "== installed velmora-sim against installed velmora-cli poll"
"$root/usr/bin/velmora-sim" --packs 1,2 --link "$root/sim" > "$root/sim.out" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$root/sim" ] && break; sleep 0.1; done
"$root/usr/bin/velmora-cli" --port "$root/sim" --address auto poll --json > "$root/poll.json"
head -c 300 "$root/poll.json"; echo
grep -q '"analog"' "$root/poll.json" || { echo "the installed poll printed no values" >&2; exit 1; }
echo "check-package.sh: package checks passed"
