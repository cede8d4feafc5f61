#!/usr/bin/env bash
# Checks every #include "folder/File.h" of the program's folders against the
# layer order below: a folder may include its own files and the folders it
# lists, nothing else. Prints each wrong include and fails.
#
#   app -> pages -> widgets -> report -> model -> link -> platform -> core
#   cli, sim, fuzz: the widget-free layers only (cli: report too, Qt Gui
#   without widgets; fuzz also the widget-free cli)
#
# core holds the records every layer shares and includes nothing of ours.
#
# tests/ and bench/ may include anything and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [app]="pages widgets report model link platform core"
  [pages]="widgets report model link platform core"
  [widgets]="report model link platform core"
  [report]="model link platform core"
  [model]="link platform core"
  [link]="platform core"
  [platform]="core"
  [core]=""
  [cli]="report model link platform core"
  [sim]="link platform core"
  [fuzz]="cli sim model link platform core"
)

wrong=0
for folder in "${!allowed[@]}"; do
  [[ -d $folder ]] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    [[ $target == */* ]] || continue # a file of the same folder
    to=${target%%/*}
    [[ $to == "$folder" ]] && continue
    [[ " ${allowed[$folder]} " == *" $to "* ]] && continue
    echo "$file:$line: $folder may not include $target"
    wrong=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.cpp' --include='*.h' || true)
done

if ((wrong)); then
  echo "check-layers: wrong includes found (order: app -> pages -> widgets -> report -> model -> link -> platform -> core)"
  exit 1
fi
echo "check-layers: every include follows the layer order"
