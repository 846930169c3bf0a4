#!/usr/bin/env bash
# The Windows installer's round trip under Wine, as a pilot meets it: installed silently (/S) into
# Program Files\Nimbrel with its Start-menu shortcut and its entry in "Apps & features" (the
# Uninstall key), the installed nimbrel-cli.exe making a theme and today's weather, then
# uninstalled silently, leaving nothing of its own behind.
#   tools/check-windows-installer.sh SETUP.exe      (WINEPREFIX: a prefix of its own)
set -euo pipefail
source "$(dirname "$0")/script-helpers.sh"
source "$(dirname "$0")/versions.sh"
setup=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${WINEPREFIX:-} ]] || fail "WINEPREFIX names no prefix of its own"
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d /tmp/nimbrel-setup.XXXXXX)
trap 'rm -rf "$work"' EXIT

drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Nimbrel"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/FS Nimbrel.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbrel'
# Runs a Windows program and waits until it, and whatever it started, has ended (the uninstaller
# runs on as a copy of itself); its status is the program's own.
run() {
    local status=0
    wine "$@" || status=$?
    wineserver -w || echo "check-windows-installer: wineserver -w failed after $1" >&2
    return "$status"
}

echo "--- installing silently: $(basename "$setup")"
[[ ! -e $folder ]] || fail "$folder is there before installing"
run "$setup" /S || fail "the installer failed"
for f in nimbrel.exe nimbrel-cli.exe clouds.bmp cloudshgt.bmp view.bmp Muster.bmp stations.tsv \
    LICENSE.txt \
    THIRD-PARTY.txt Uninstall.exe; do
    [[ -f $folder/$f ]] || fail "the install has no $f"
done
[[ -f $shortcut ]] || fail "no Start-menu shortcut"
grep -qa 'Nimbrel.nimbrel\.exe' "$shortcut" || fail "the shortcut does not start nimbrel.exe"
wine reg query "$key" >"$work/key" 2>&1 || fail "no entry in Apps & features ($key)"
grep -q 'DisplayName.*FS Nimbrel' "$work/key" || fail "the entry has no name: $(cat "$work/key")"
grep -qi 'UninstallString.*C:\\Program Files\\Nimbrel\\Uninstall.exe' "$work/key" ||
    fail "the entry names no uninstaller: $(cat "$work/key")"

# The notices: the GPL's text, and each part inside the programs with its licence text.
holds "$(sed -n '1,3p' "$folder/LICENSE.txt")" 'GNU GENERAL PUBLIC LICENSE' ||
    fail "LICENSE.txt is not the GNU GPL"
tr -d '\r' <"$folder/THIRD-PARTY.txt" >"$work/third-party"
qt_version=${nimbrel_qt_version//./\\.}
for text in "^1\\. Qt $qt_version" 'Licence: LGPL-3.0-only' 'GNU LESSER GENERAL PUBLIC LICENSE' \
    '\. zlib 1\.' '\. libpng 1\.' '\. PCRE2 10\.' '\. FreeType 2\.' '\. HarfBuzz [0-9]' \
    'Qt Network with its Schannel' '\. The Public Suffix List [0-9a-f]' 'Licence: MPL-2\.0' \
    'Mozilla Public License Version 2\.0' "\\. libpsl's lookup" 'The Chromium Authors' \
    'MinGW-w64 run-time' 'winpthreads' 'GCC RUNTIME LIBRARY EXCEPTION' \
    '(C) 1995-2022 Jean-loup Gailly and Mark Adler' 'The FreeType Project LICENSE' \
    "apt-get source qt6-base=$qt_version" 'How to relink with another Qt' \
    '\. The weather stations.* table' 'weather-util-data [0-9].*: ISC licence' \
    'Copyright (c) 2006-2023 Jeremy Stanley'; do
    grep -q -e "$text" "$work/third-party" || fail "THIRD-PARTY.txt has no '$text'"
done

echo "--- the installed programs"
version=$(wine "$folder/nimbrel-cli.exe" --version | tr -d '\r') ||
    fail "the installed nimbrel-cli.exe --version failed"
[[ $version == "Nimbrel "* ]] || fail "nimbrel-cli.exe --version said '$version'"
mkdir "$work/themes"
theme=$(winepath -w "$work/themes/installed.wtb")
(cd "$work" && run "$folder/nimbrel-cli.exe" generate --seed 7 --out "$theme" >"$work/out") ||
    fail "the installed nimbrel-cli.exe made no theme: $(cat "$work/out")"
for f in installed.wtb installed.wt installed.bmp; do
    [[ -s $work/themes/$f ]] || fail "the theme's $f is missing"
done
run "$folder/nimbrel-cli.exe" inspect "$theme" >/dev/null || fail "the theme does not read back"
# Real weather finds the installed stations' table.
printf '%s\r\n' 'EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012' \
    'EDDM 131250Z 25015KT CAVOK 05/M02 Q1015' >"$work/reports.txt"
(cd "$work" && run "$folder/nimbrel-cli.exe" weather --around EDDF --reports reports.txt \
    --out-dir area >"$work/out") ||
    fail "the installed nimbrel-cli.exe made no weather: $(cat "$work/out")"
for f in clouds.png height.png visibility.png nb.ini weather.txt; do
    [[ -s $work/area/$f ]] || fail "weather wrote no $f"
done

echo "--- uninstalling silently"
run "$folder/Uninstall.exe" /S || fail "the uninstaller failed"
[[ ! -e $folder ]] || fail "left in Program Files\\Nimbrel: $(ls -A "$folder")"
[[ ! -e $shortcut ]] || fail "the Start-menu shortcut is left"
! wine reg query "$key" >/dev/null 2>&1 || fail "the entry in Apps & features is left"
echo "Windows installer: OK ($version installed, a theme made, uninstalled)"
