#!/usr/bin/env bash
# The nimbrel-cli examples of docs/nimbrel-cli.md, every sh block in the order the page shows
# them, run exactly as written, as a new user runs them on a fresh build: in a copy of the
# program folder at build/bin, without nb.ini, with a home of its own and no simulator.
#   readme_examples_test.sh docs/nimbrel-cli.md PROGRAM_FOLDER
set -euo pipefail
source "$(dirname "$0")/../../tools/script-helpers.sh"
page=$1
bin=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

examples=$(awk '/^```sh$/ { inside = 1; next }
                inside && /^```$/ { inside = 0; next }
                inside { print }' "$page")
[[ -n $examples ]] || fail "no examples found in $page"
for shown in 'generate --seed 42 --name storm' 'render ~/front.wtb' 'extract ~/front.wtb' \
    'weather --around EDDF --reports today.txt'; do
    holds "$examples" -F -- "$shown" || fail "the example '$shown' is not in $page"
done

work=$(mktemp -d /tmp/nimbrel-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/home/.local/share" "$work/viewer"
# ImageMagick's display, which a test has no screen for: it keeps what it was given.
cat >"$work/viewer/display" <<VIEWER
#!/usr/bin/env bash
[[ \$# -eq 1 && \$1 == - ]] || { echo "display: expected '-', got \$*" >&2; exit 2; }
cat >"$work/displayed"
VIEWER
chmod +x "$work/viewer/display"
for f in nimbrel-cli clouds.bmp cloudshgt.bmp view.bmp Muster.bmp stations.tsv; do
    cp "$bin/$f" "$work/build/bin/"
done

cd "$work"
env -u WINEPREFIX -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    PATH="$work/viewer:$PATH" \
    bash -euo pipefail -c "$examples" >"$work/out" 2>&1 ||
    fail "the examples failed: $(cat "$work/out")"

# What they say they make.
for f in storm.wtb storm.wt storm.bmp front.json; do
    [[ -s build/bin/$f ]] || fail "build/bin/$f was not made"
done
[[ -s home/front.wtb ]] || fail "~/front.wtb was not made"
cmp -s home/front.bmp build/bin/Muster.bmp && fail "~/front.bmp is the template, not drawn"
cmp -s build/bin/storm.bmp build/bin/Muster.bmp || fail "storm.bmp is not the template"
grep -q 'storm is there already' "$work/out" || fail "--no-clobber replaced the existing theme"
for f in clouds.png height.png visibility.png nb.ini; do
    [[ -s build/bin/front/$f && -s build/bin/front2/$f ]] || fail "extract did not write $f"
done
for f in build/bin/front.png displayed; do
    [[ -s $f && $(od -An -tx1 -N8 "$f" | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        fail "render did not draw a PNG into $f"
done
grep -q 'made again byte for byte' "$work/out" || fail "the extracted theme was not made again"
for f in clouds.png height.png visibility.png nb.ini weather.txt; do
    [[ -s build/bin/frankfurt/$f ]] || fail "weather did not write frankfurt/$f"
done
for f in frankfurt-today.wtb frankfurt-today.wt frankfurt-today.bmp; do
    [[ -s build/bin/$f ]] || fail "weather did not write $f"
done
[[ -s home/here.wtb ]] || fail "weather did not write ~/here.wtb"
grep -q '"name": "calm"' build/bin/themes.json || fail "list --json did not list calm"
grep -q 'storm is taken' "$work/out" || fail "rename replaced the existing theme"
for f in "Calm morning.wtb" "Calm morning.wt" "Calm morning.bmp"; do
    [[ -s home/.local/share/Trash/files/$f ]] || fail "delete did not move $f to the trash"
    [[ ! -e build/bin/$f && ! -e build/bin/calm.${f##*.} ]] || fail "delete left $f behind"
done
echo "PASS"
