#!/bin/sh
# Installs the build into a fresh prefix and boots the installed game headless from another
# folder: it must find its data under the prefix.   installed_boot.sh CMAKE BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" > "$prefix/install.log"
cd /
"$prefix/bin/game" --headless --frames 60 --data "$prefix/data" 2> "$prefix/game.log" ||
  { cat "$prefix/game.log"; exit 1; }
grep -q "assets at $prefix/share/goldshot/assets" "$prefix/game.log" ||
  { echo "the installed game did not take its data from $prefix/share/goldshot/assets:"; head -3 "$prefix/game.log"; exit 1; }
