#!/usr/bin/env bash
# Builds when needed and starts the program. Without a pack attached it starts
# the pack simulator on a pseudo-terminal and points the program at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run build
if [ ! -d build ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Only the programs; scripts/test.sh builds the tests.
cmake --build build --target velmora velmora-cli velmora-sim

link="${XDG_RUNTIME_DIR:-/tmp}/velmora-sim"
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

# A pack is taken to be attached when a USB serial adapter is present.
adapters=$(ls /dev/ttyUSB* /dev/ttyACM* 2>/dev/null || true)
if [ -z "$adapters" ] && [ -z "${VELMORA_NO_SIM:-}" ]; then
  build/sim/velmora-sim --packs 1,2 --link "$link" &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  export VELMORA_PORTS="$link${VELMORA_PORTS:+:$VELMORA_PORTS}"
  # First run against the simulator: show both of its packs ("Auto"), not
  # just pack 1. Settings the user has made are never touched.
  if [ -n "${VELMORA_HOME:-}" ]; then home="$VELMORA_HOME"
  elif [ -w build ]; then home=build
  else home="${XDG_DATA_HOME:-$HOME/.local/share}/velmora"; fi
  if [ ! -e "$home/BMS.ini" ]; then
    mkdir -p "$home"
    printf '[BMS]\nPackCount=2\nPackRead=255\n' > "$home/BMS.ini"
  fi
fi

if [ -x build/velmora ]; then
  build/velmora "$@"
elif [ -x build/cli/velmora-cli ]; then
  build/cli/velmora-cli --port "$link" --address 255 poll --interval 1 "$@"
else
  echo "Nothing to run yet: the window and the command-line tool are not built." >&2
  exit 1
fi
