#!/usr/bin/env bash
# Each floor includes only its own headers and those of the floors below it:
# checked over the sources, so that no arrow runs back up even where the
# build's libraries would let a header through.
# Usage: check_floors.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# A floor, then the floors it may include from.
declare -A below=(
  [codec]=""
  [link]="codec"
  [device]="codec link"
  [jobs]="codec link device"
  [autodetect]="codec link device jobs"
  [records]="codec link device jobs"
  [ui]="codec link device jobs autodetect records"
  [cli]="codec link device jobs autodetect records"
  [sim]="codec"
  [testing]="codec link device jobs"
  [tools]="codec link device jobs autodetect records ui testing"
)

# Which floor each header belongs to.
declare -A owner=()
for floor in "${!below[@]}"; do
  [ -d "$floor" ] || continue
  for h in "$floor"/*.h; do
    [ -e "$h" ] && owner[$(basename "$h")]=$floor
  done
done

status=0
for floor in "${!below[@]}"; do
  [ -d "$floor" ] || continue
  allowed=" $floor ${below[$floor]} "
  while IFS=: read -r file _ header; do
    header=$(basename "${header//\"/}")
    from=${owner[$header]:-}
    if [ -n "$from" ] && [[ $allowed != *" $from "* ]]; then
      echo "$file includes $header from $from/, a floor above $floor/"
      status=1
    fi
  done < <(grep -HnoE '^#include "[^"]+"' "$floor"/*.h "$floor"/*.cpp 2>/dev/null | sed -E 's/:#include /:/')
done
exit $status
