#!/usr/bin/env bash
# The README's nimbrel-cli examples, run exactly as written, as a new user runs them on a fresh
# build: in a copy of the program folder at build/bin, without nb.ini, with a home of its own and
# no simulator.
#   readme_examples_test.sh README.md PROGRAM_FOLDER
set -euo pipefail
readme=$1
bin=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first sh block after the nimbrel-cli heading.
examples=$(awk '/^### Without the window: nimbrel-cli/ { found = 1 }
                found && /^```sh$/ { inside = 1; next }
                inside && /^```$/ { exit }
                inside { print }' "$readme")
[[ -n $examples ]] || fail "no examples found in $readme"
# Then those of editing a theme again, which open the theme the first ones made.
editing=$(awk '/^### Editing a theme again/ { found = 1 }
               found && /^```sh$/ { inside = 1; next }
               inside && /^```$/ { exit }
               inside { print }' "$readme")
[[ -n $editing ]] || fail "no examples of editing a theme again found in $readme"
examples+=$'\n'$editing

work=$(mktemp -d /tmp/nimbrel-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/home"
for f in nimbrel-cli clouds.bmp cloudshgt.bmp view.bmp Muster.bmp; do
    cp "$bin/$f" "$work/build/bin/"
done

cd "$work"
env -u WINEPREFIX -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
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
grep -q 'made again byte for byte' "$work/out" || fail "the extracted theme was not made again"
echo "PASS"
