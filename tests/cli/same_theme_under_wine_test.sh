#!/usr/bin/env bash
# The same seed, settings and maps give the same bytes from nimbrel-cli.exe under Wine as from
# the Linux nimbrel-cli: the random source and the weather model are the program's own, so the
# platform's compiler, C library and file layer must not show in the theme or its descriptor.
#   same_theme_under_wine_test.sh WINDOWS_CLI LINUX_CLI SOURCES
# SOURCES holds clouds.bmp, cloudshgt.bmp, view.bmp and Muster.bmp (a build's program folder).
set -euo pipefail
windows_cli=$1
linux_cli=${2:-}
sources=$3
if [[ -z $linux_cli || ! -x $linux_cli ]]; then
    echo "SKIP: no Linux nimbrel-cli to compare with (configure with -DNIMBREL_LINUX_CLI=PATH)"
    exit 77
fi
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }

work=$(mktemp -d /tmp/nimbrel-same-theme.XXXXXX)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Settings far from the start values: every check box set, sliders at their ends, texts beyond
# ASCII (Windows-1252 bytes, as the settings file holds them).
printf '%s\r\n' 70000 10 10 -30 950 1 75 1 1 1 1 name $'F\xf6hn \xfcber Graz' 'Regen, "Sturm"' \
    >"$work/settings.ini"

cases=(
    "start values|--seed 7"
    "largest seed|--seed 18446744073709551615"
    "settings file|--seed 4242 --settings settings.ini"
    "title and description|--seed 99 --title Gewitter --description Abends"
)
for entry in "${cases[@]}"; do
    what=${entry%%|*}
    read -r -a options <<<"${entry#*|}"
    for side in linux windows; do
        mkdir -p "$work/$side"
        cp "$work/settings.ini" "$work/$side/"
        if [[ $side == linux ]]; then
            (cd "$work/$side" && "$linux_cli" generate "${options[@]}" --out theme.wtb \
                --sources "$sources") >"$work/$side.log" 2>&1 ||
                fail "$what: Linux generate failed: $(cat "$work/$side.log")"
        else
            # Relative paths, so the Windows program sees them as its own.
            cp -r "$sources" "$work/$side/sources"
            (cd "$work/$side" && wine "$windows_cli" generate "${options[@]}" --out theme.wtb \
                --sources sources) >"$work/$side.log" 2>&1 ||
                fail "$what: Windows generate failed: $(cat "$work/$side.log")"
        fi
    done
    for file in theme.wtb theme.wt; do
        cmp "$work/linux/$file" "$work/windows/$file" ||
            fail "$what: $file differs between Linux and Windows"
    done
    rm -rf "$work/linux" "$work/windows"
    echo "same bytes: $what"
done
# Real weather: the same reports give the same maps, settings, report of the area, seed and theme.
# The stations' table is each program's own, in its program folder.
cat >"$work/reports.txt" <<'REPORTS'
EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO 4000 TSRA
EDDS 131250Z 23008KT 6000 -RA BKN012 OVC025 07/05 Q1013 NOSIG
EDDM 131250Z 25015KT CAVOK 05/M02 Q1015 NOSIG
ETAR 131255Z 22010KT 0800 FG VV002 03/03 Q1011
EDFH 131250Z 24010KT 9999 BKN040TCU 06/02 Q1012
EDDL 131220Z 27014KT 9999 SCT045 07/01 Q1010
KJFK 131251Z 31015G22KT 10SM FEW050 BKN250 M02/M13 A3012 RMK AO2 SLP200
REPORTS
for side in linux windows; do
    mkdir -p "$work/$side"
    cp "$work/reports.txt" "$work/$side/"
    if [[ $side == linux ]]; then
        run=("$linux_cli")
    else
        run=(wine "$windows_cli")
    fi
    for target in "--out-dir area" "--out theme.wtb"; do
        read -r -a where <<<"$target"
        (cd "$work/$side" && "${run[@]}" weather --around EDDF --reports reports.txt \
            --seed 77 "${where[@]}") >"$work/$side.log" 2>&1 ||
            fail "weather $target: $side run failed: $(cat "$work/$side.log")"
        head -n 1 "$work/$side.log" | tr -d '\r' >>"$work/$side/seeds"
    done
done
for file in area/clouds.png area/height.png area/visibility.png area/nb.ini area/weather.txt \
    theme.wtb theme.wt seeds; do
    cmp "$work/linux/$file" "$work/windows/$file" ||
        fail "weather: $file differs between Linux and Windows"
done
echo "same bytes: weather around EDDF ($(head -n 1 "$work/linux/seeds"))"
echo "PASS"
