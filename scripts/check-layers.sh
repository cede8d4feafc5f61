#!/usr/bin/env bash
# Checks every #include "folder/File.h" of the program's folders against the
# layer order below: a folder may include its own files, the folders it lists
# and the shared base files, nothing else. Prints each wrong include and fails.
#
#   app -> pages -> widgets -> report -> model -> link -> platform
#   cli, sim, fuzz: the widget-free layers only (cli: report too, Qt Gui
#   without widgets; fuzz also the widget-free cli)
#
# tests/ and bench/ may include anything and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [app]="pages widgets report model link platform"
  [pages]="widgets report model link platform"
  [widgets]="report model link platform"
  [report]="model link platform"
  [model]="link platform"
  [link]="platform"
  [platform]=""
  [cli]="report model link platform"
  [sim]="link platform"
  [fuzz]="cli sim model link platform"
)

# Records and declarations every layer shares, wherever their files live: the
# shared records, the fixed-point decimal, the declarations of the serial and
# text libraries, the widget-free combo box data and the parameter catalogue
# (the link's parameter block reads and writes sets through it).
base=(
  model/UPSDef.h
  model/Decimal4.h
  model/UPSInterface.h
  model/ComboBoxExt.h
  model/ParameterInfo.h
)

is_base() {
  local b
  for b in "${base[@]}"; do [[ $1 == "$b" ]] && return 0; done
  return 1
}

wrong=0
for folder in "${!allowed[@]}"; do
  [[ -d $folder ]] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    [[ $target == */* ]] || continue # a file of the same folder
    to=${target%%/*}
    [[ $to == "$folder" ]] && continue
    is_base "$target" && continue
    [[ " ${allowed[$folder]} " == *" $to "* ]] && continue
    echo "$file:$line: $folder may not include $target"
    wrong=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.cpp' --include='*.h' || true)
done

if ((wrong)); then
  echo "check-layers: wrong includes found (order: app -> pages -> widgets -> report -> model -> link -> platform)"
  exit 1
fi
echo "check-layers: every include follows the layer order"
