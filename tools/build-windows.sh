#!/usr/bin/env bash
# Builds the Windows download: the static Qt when it is not there yet (tools/build-qt-windows.sh),
# nimbrel.exe and nimbrel-cli.exe cross-built with MinGW-w64 and linked statically,
# dist/Nimbrel-<version>-win64.zip made by CPack, and beside it the installer
# dist/Nimbrel-<version>-win64-setup.exe made by makensis (Debian: nsis). The installer's path is
# the last line but one printed, the zip's the last line; the scripts that test them read the
# paths from BUILD_DIR/windows-setup.path and BUILD_DIR/windows-zip.path, written once each is made.
#   tools/build-windows.sh [BUILD_DIR]      (default: build-win)
# NIMBREL_QT_WINDOWS names the static Qt's folder (default as tools/versions.sh names it:
# ~/.cache/nimbrel/qt-VERSION-mingw-w64-static-tls).
# Extra cmake options can come in NIMBREL_WINDOWS_CMAKE_OPTIONS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/versions.sh"
build=${1:-$root/build-win}
qt=$nimbrel_qt_windows
jobs=${NIMBREL_JOBS:-$(nproc)}
# The bundled bitmaps are made by a Windows program run under Wine at build time.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

"$root/tools/build-qt-windows.sh" "$qt"

start=$SECONDS
mkdir -p "$build"
# A path left from an earlier build names nothing this build made.
setup_path=$build/windows-setup.path
zip_path=$build/windows-zip.path
rm -f "$setup_path" "$zip_path"
options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
         -DNIMBREL_QT_WINDOWS="$qt")
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
read -r -a extra <<<"${NIMBREL_WINDOWS_CMAKE_OPTIONS:-}"
cmake -S "$root" -B "$build" "${options[@]}" "${extra[@]}" >"$build/nimbrel-configure.log" 2>&1 || {
    tail -n 30 "$build/nimbrel-configure.log" >&2
    echo "build-windows: configuring $build failed (log: $build/nimbrel-configure.log)" >&2
    exit 1
}
# The installer, from the files of the zip's folder, beside the zip: its path is printed.
make_installer() {
    # (Absolute: makensis reads the files from the script's folder.)
    local zip=$1 setup=${1%.zip}-setup.exe stage
    stage=$(cd "$build" && pwd)/installer/stage
    command -v makensis >/dev/null ||
        { echo "build-windows: makensis is missing (Debian: nsis; tools/install-deps.sh --test)" >&2; return 1; }
    rm -rf "$stage"
    cmake --install "$build" --component windows_zip --prefix "$stage" --strip >/dev/null
    makensis -V2 -DSTAGE="$stage/Nimbrel" -DOUTPUT="$setup" "$build/installer/nimbrel-setup.nsi" \
        >"$build/nimbrel-makensis.log" 2>&1 || {
        cat "$build/nimbrel-makensis.log" >&2
        echo "build-windows: making the installer failed" >&2
        return 1
    }
    echo "$setup" >"$setup_path"
    echo "$setup"
}

grep -q '^Qt6_DIR:PATH=.*-NOTFOUND' "$build/CMakeCache.txt" && {
    echo "build-windows: the static Qt in $qt was not found by the build" >&2
    exit 1
}
cmake --build "$build" -j"$jobs" --target nimbrel nimbrel-cli nimbrel_assets
echo "build-windows: programs built in $((SECONDS - start)) s"

(cd "$build" && cpack -C Release) >"$build/nimbrel-cpack.log" 2>&1 || {
    cat "$build/nimbrel-cpack.log" >&2
    echo "build-windows: making the zip failed" >&2
    exit 1
}
zip=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$build/nimbrel-cpack.log" | tail -n 1)
[[ -n $zip && -f $zip ]] || { cat "$build/nimbrel-cpack.log" >&2; exit 1; }
make_installer "$zip"
echo "$zip" >"$zip_path"
echo "$zip"
