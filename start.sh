#!/usr/bin/env bash
# Builds Nimbrel and starts it from its program folder (build/bin), where it finds its bitmaps.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/bin
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "start.sh: no display to show the window on (DISPLAY is not set)." >&2
    echo "Start it inside a desktop session, or under Xvfb: xvfb-run ./start.sh" >&2
    exit 1
fi
echo "Starting Nimbrel from $(pwd)"
exec ./nimbrel
