#!/usr/bin/env bash
# A theme named on the command line lands, with its descriptor and thumbnail, in the themes folder
# of a simulator registered by Wine itself in the 32-bit view of a 64-bit prefix; with no simulator
# registered it lands in the program folder.
#   wine_prefix_test.sh NIMBREL_CLI PROGRAM_FOLDER
set -euo pipefail
cli=$1
bin=$2
if ! command -v wine >/dev/null || ! command -v wineboot >/dev/null; then
    echo "SKIP: wine is not installed"
    exit 77
fi

work=$(mktemp -d /tmp/nimbrel-wine-test.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a prefix"
grep -q '^#arch=win64' "$WINEPREFIX/system.reg" || echo "note: not a 64-bit prefix"
wine reg add 'HKLM\Software\Microsoft\Microsoft Games\Flight Simulator\9.0' /v 'exe Path' \
    /t REG_SZ /d 'C:\Games\Flight Simulator 9' /reg:32 /f >/dev/null 2>&1 ||
    fail "cannot register the simulator"
wineserver -w  # the registry reaches system.reg when the server ends

themes="$WINEPREFIX/drive_c/Games/Flight Simulator 9/Weather/Themes"
mkdir -p "$themes" "$work/program"
cp "$cli" "$bin/Muster.bmp" "$work/program/"
cd "$work/program"

./nimbrel-cli generate --seed 7 --name storm --sources "$bin" --title 'Storm "front"' \
    --description 'Rain' >"$work/out" || fail "generate failed: $(cat "$work/out")"
for f in storm.wtb storm.wt storm.bmp; do
    [[ -f "$themes/$f" ]] || fail "$f is not in the simulator's themes folder"
done
printf '[Main]\r\nTitle = "Storm "front""\r\nDescription = "Rain"\r\nVersion = 9.00\r\n' >"$work/expected.wt"
cmp "$work/expected.wt" "$themes/storm.wt" || fail "descriptor bytes differ"
cmp "$bin/Muster.bmp" "$themes/storm.bmp" || fail "thumbnail is not the template"
./nimbrel-cli inspect "$themes/storm.wtb" >/dev/null || fail "the theme does not read back"
[[ ! -e wtemp.bgl && ! -e nb.ini ]] || fail "temporary or settings file left in the program folder"

# A prefix without the simulator: the program folder.
WINEPREFIX=$work/empty ./nimbrel-cli generate --seed 7 --name calm --sources "$bin" \
    >/dev/null || fail "generate without a simulator failed"
[[ -f calm.wtb && -f calm.wt && -f calm.bmp ]] || fail "theme not in the program folder"
cmp calm.wtb "$themes/storm.wtb" || fail "the same seed gave different bytes"
echo "PASS"
