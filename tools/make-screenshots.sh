#!/usr/bin/env bash
# Makes the pictures in docs/ that the README and the pages there show: the window in "Paint" mode
# with a front painted across its maps, the window with its "Theme preview" beside it, and
# `nimbrel-cli render` of the theme made from those maps. Off screen; no display needed.
#   tools/make-screenshots.sh [BUILD_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target window_screenshot nimbrel-cli nimbrel_assets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$build/tools/window_screenshot" "$build/bin" "$work"
"$build/bin/nimbrel-cli" generate --seed 2026 --no-companions --sources "$build/bin" \
    --clouds-map "$work/clouds-map.png" --height-map "$work/height-map.png" \
    --visibility-map "$work/visibility-map.png" --out "$work/front.wtb" >/dev/null
"$build/bin/nimbrel-cli" render "$work/front.wtb" --out "$work/render.png"
mkdir -p "$root/docs"
cp "$work/paint-mode.png" "$root/docs/paint-mode.png"
cp "$work/window-and-preview.png" "$root/docs/window-and-preview.png"
cp "$work/render.png" "$root/docs/render.png"
echo "wrote docs/paint-mode.png, docs/window-and-preview.png and docs/render.png"
