#!/usr/bin/env bash
# Makes the README's pictures in docs/: the window in "Paint" mode with a front painted across its
# maps, and `nimbrel-cli render` of the theme made from those maps. Off screen; no display needed.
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
cp "$work/render.png" "$root/docs/render.png"
echo "wrote docs/paint-mode.png and docs/render.png"
