#!/usr/bin/env bash
# Folders closed to the pilot, as on Windows machines, made under Wine with `chattr +i` (the tests
# run as root, whom mode bits do not stop; Wine reports "Access denied." for such a folder):
# - the program folder C:\Nimbrel: settings, template and fallback themes go to %APPDATA%\Nimbrel,
#   while a writable C:\Nimbrel keeps everything in itself;
# - the simulator under C:\Program Files (x86): the theme goes into the same path under
#   %LOCALAPPDATA%\VirtualStore, and a theme there counts for --no-clobber; with the real folder
#   writable again (as for an administrator) the theme goes there, with a warning about the copy;
# - outside Program Files a closed themes folder is an error that names the file with one
#   separator where the registry's folder ends in one.
#   read_only_folders_test.sh PROGRAM_FOLDER     (nimbrel-cli.exe, the bitmaps and Muster.bmp)
set -euo pipefail
given=$1
for tool in wine wineboot wineserver winepath chattr; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ $(id -u) -eq 0 ]] || { echo "SKIP: chattr +i needs root"; exit 77; }

work=$(mktemp -d /tmp/nimbrel-closed.XXXXXX)
closed=()
cleanup() {
    local folder
    for folder in "${closed[@]}"; do chattr -i "$folder" 2>/dev/null || true; done
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
close() {
    chattr +i "$1"
    closed+=("$1")
}
open_again() { chattr -i "$1"; }

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a prefix"
# The prefix user's folders, as Windows names them and as Linux paths.
app_data_windows=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
local_app_data_windows=$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
app_data=$(winepath -u "$app_data_windows")
local_app_data=$(winepath -u "$local_app_data_windows")
drive_c=$WINEPREFIX/drive_c
program=$drive_c/Nimbrel
mkdir -p "$program" "$work/elsewhere"
cp "$given/nimbrel-cli.exe" "$given"/*.bmp "$program/"

# Runs C:\Nimbrel\nimbrel-cli.exe generate from a folder without bitmaps; keeps its output.
generate() {
    local status=0
    (cd "$work/elsewhere" && wine 'C:\Nimbrel\nimbrel-cli.exe' generate --seed 5 "$@") \
        >"$work/out" 2>"$work/err" || status=$?
    tr -d '\r' <"$work/out" >"$work/stdout"
    tr -d '\r' <"$work/err" >"$work/stderr"
    return "$status"
}
said() { grep -qF -- "$1" "$work/stdout" || fail "stdout lacks '$1': $(cat "$work/stdout")"; }
warned() { grep -qF -- "$1" "$work/stderr" || fail "stderr lacks '$1': $(cat "$work/stderr")"; }

echo "--- a writable program folder keeps everything"
generate --name portable || fail "generate into C:\\Nimbrel failed: $(cat "$work/stderr")"
[[ -f $program/portable.wtb && -f $program/portable.wt && -f $program/portable.bmp ]] ||
    fail "the theme is not in the program folder"
[[ ! -e $app_data/Nimbrel ]] || fail "%APPDATA%\\Nimbrel was made for a writable program folder"
rm "$program"/portable.*

echo "--- a closed program folder: %APPDATA%\\Nimbrel"
close "$program"
generate --name tree || fail "generate with C:\\Nimbrel closed failed: $(cat "$work/stderr")"
said "wrote $app_data_windows\\Nimbrel\\tree.wtb"
for f in tree.wtb tree.wt tree.bmp Muster.bmp; do
    [[ -f $app_data/Nimbrel/$f ]] || fail "$f is not in %APPDATA%\\Nimbrel"
done
cmp -s "$program/Muster.bmp" "$app_data/Nimbrel/tree.bmp" || fail "the thumbnail is not the template"
open_again "$program"

echo "--- the simulator under Program Files (x86), its themes folder closed"
simulator='C:\Program Files (x86)\Microsoft Games\Flight Simulator 9\'
wine reg add 'HKLM\Software\Microsoft\Microsoft Games\Flight Simulator\9.0' /v 'exe Path' \
    /t REG_SZ /d "$simulator" /reg:32 /f >/dev/null 2>&1 || fail "cannot register the simulator"
themes="$drive_c/Program Files (x86)/Microsoft Games/Flight Simulator 9/Weather/Themes"
store="$local_app_data/VirtualStore/Program Files (x86)/Microsoft Games/Flight Simulator 9/Weather/Themes"
mkdir -p "$themes"
close "$themes"
generate --name storm || fail "generate into a closed Program Files failed: $(cat "$work/stderr")"
said "wrote $local_app_data_windows\\VirtualStore\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9\\Weather\\Themes\\storm.wtb"
said "The simulator's themes folder \"C:\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9\\Weather\\Themes\" needs administrator rights"
for f in storm.wtb storm.wt storm.bmp; do
    [[ -f $store/$f ]] || fail "$f is not in the VirtualStore"
done
[[ -z $(ls -A "$themes") ]] || fail "something was written into the closed themes folder"
cp "$store/storm.wtb" "$work/first.wtb"

echo "--- --no-clobber sees the theme in the VirtualStore"
if generate --name storm --no-clobber; then fail "--no-clobber replaced the VirtualStore's theme"; fi
warned "VirtualStore\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9\\Weather\\Themes\\storm.wtb\" exists"
cmp -s "$work/first.wtb" "$store/storm.wtb" || fail "--no-clobber changed the VirtualStore's theme"

echo "--- the themes folder writable (an administrator): the theme goes there, the copy is named"
open_again "$themes"
generate --name storm || fail "generate into the open themes folder failed: $(cat "$work/stderr")"
said "wrote C:\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9\\Weather\\Themes\\storm.wtb"
warned "Flight Simulator 9\\Weather\\Themes\\storm.wtb\" holds an older theme of this name"
[[ -f $themes/storm.wtb ]] || fail "the theme is not in the themes folder"
if generate --name storm --no-clobber; then fail "--no-clobber replaced the theme"; fi

echo "--- a closed themes folder outside Program Files is named with one separator"
wine reg add 'HKLM\Software\Microsoft\Microsoft Games\Flight Simulator\9.0' /v 'exe Path' \
    /t REG_SZ /d 'C:\FS9\' /reg:32 /f >/dev/null 2>&1 || fail "cannot register the simulator"
mkdir -p "$drive_c/FS9/Weather/Themes"
close "$drive_c/FS9/Weather/Themes"
if generate --name x; then fail "a closed themes folder outside Program Files took the theme"; fi
warned 'cannot write theme file "C:\FS9\Weather\Themes\x.wtb": Access denied.'
echo "PASS"
