#!/bin/sh
# The folders' includes go down the layers: each line names the folders some sources must not
# include, then those sources.   layers.sh SOURCE_DIR
set -eu
cd "$1"
status=0
while read -r forbidden sources; do
  # shellcheck disable=SC2086
  found=$(grep -Hn -E "#include \"($forbidden)/" $sources || true)
  if [ -n "$found" ]; then
    echo "included from below the layer of ($forbidden):"
    echo "$found"
    status=1
  fi
done <<TABLE
panels|lobby|gameplay|editor|app|archive/screens archive/*.h archive/*.cpp
lobby|editor|app gameplay/*.h gameplay/*.cpp gameplay/*/*.h gameplay/*/*.cpp
TABLE
exit $status
