#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop then sees: a menu entry that
# validates, whose Exec names a program that the same install put on the prefix's PATH, and the
# icon it names.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/com.brumo.app.desktop
desktop-file-validate "$entry"

exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=${exec_line%% *}
case $program in
    /*) installed=$program ;;
    *) installed=$prefix/bin/$program ;;
esac
if [ ! -x "$installed" ]; then
    echo "Exec=$exec_line names $installed, which the install did not put there" >&2
    exit 1
fi
cmp "$installed" "$build/src/app/brumo"

icon=$(sed -n 's/^Icon=//p' "$entry")
for f in "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" \
         "$prefix/share/icons/hicolor/256x256/apps/$icon.png"; do
    [ -f "$f" ] || { echo "icon $f missing" >&2; exit 1; }
done
echo "installed: $installed"
