#!/usr/bin/env bash
# Installs a build into a temporary prefix, as a user does, and checks that
# a Linux desktop and the program find there what they look for: the
# program, the 25 pictures where the program looks for them (the folder
# relative to the installed program the build was told), a valid desktop
# entry naming the program and its icon, and the icon at the size of its
# theme folder. Then starts the installed program from another working
# folder, offscreen, and checks that it is still running a few seconds
# later.
#
#   tests/installed.sh BUILD-FOLDER BINDIR DATADIR RESOURCES-FROM-PROGRAM
set -euo pipefail
build=$1 bindir=$2 datadir=$3 fromProgram=$4

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

program=$prefix/$bindir/velorin
[[ -x $program ]] || fail "no program at $program"

pictures=$prefix/$bindir/$fromProgram
[[ -d $pictures ]] || fail "the program looks for its pictures in $pictures, which the install did not make"
count=$(find "$pictures" -maxdepth 1 -name '*.png' | wc -l)
((count == 25)) || fail "$count pictures in $pictures, not 25"

entry=$prefix/$datadir/applications/velorin.desktop
[[ -f $entry ]] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
grep -qx 'Exec=velorin' "$entry" || fail "the desktop entry does not start velorin"
grep -qx 'Icon=velorin' "$entry" || fail "the desktop entry does not name the icon velorin"

icon=$prefix/$datadir/icons/hicolor/256x256/apps/velorin.png
[[ -f $icon ]] || fail "no icon at $icon"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
[[ $size == 256x256 ]] || fail "the icon is $size, its theme folder 256x256"

# The program started as a desktop starts it: by its installed path, from
# another folder, with a home of its own for its preferences.
home=$prefix/home
mkdir -p "$home"
cd "$home"
status=0
env -u VELORIN_RESOURCES HOME="$home" QT_QPA_PLATFORM=offscreen timeout 5 "$program" || status=$?
((status == 124)) || fail "the installed program ended with status $status within 5 s of its start"
echo "installed into a temporary prefix: the program, its pictures, desktop entry and icon"
