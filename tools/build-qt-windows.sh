#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows (MinGW-w64) from Debian's own qt6-base source, once, into
# a cache folder; the Windows build of Nimbrel links it in.
#   tools/build-qt-windows.sh [PREFIX]
# PREFIX defaults to $NIMBREL_QT_WINDOWS or ~/.cache/nimbrel/qt-VERSION-mingw-w64-static-tls, the
# version and the folder as tools/versions.sh names them. A stamp
# file, written last, marks a complete install: with it in place (and the same recipe) the script
# does nothing. The source and the build live beside PREFIX in PREFIX.work/ until the install is
# done, then only the licence files are kept, in PREFIX/licenses; a run that stopped half way goes
# on from where it was. Everything the tools say goes to PREFIX.log; the screen gets one line per
# phase and its time, and on a failure the log's end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/script-helpers.sh"
source "$root/tools/versions.sh"
qt_version=$nimbrel_qt_version
prefix=${1:-$nimbrel_qt_windows}
work=$prefix.work
log=$prefix.log
stamp=$prefix/nimbrel-qt.stamp
jobs=${NIMBREL_QT_JOBS:-$(nproc)}

# The host Qt gives the tools (moc, rcc, uic) and its CMake packages, Qt6HostInfo among them.
host_prefix=/usr
host_cmake_dir=$(dirname "$(dirname "$(find /usr/lib -path '*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake' -print -quit 2>/dev/null || true)")")

# Only what Nimbrel uses: Core, Gui, Widgets, Test, Network, the windows and offscreen platforms,
# the Windows style. BMP is built into Qt Gui; the other picture formats are left out. HTTPS goes
# through Schannel, the TLS of Windows itself with its certificate store, so the programs need no
# OpenSSL beside them.
configure_options=(
    -prefix "$prefix" -xplatform win32-g++ -static -static-runtime -release
    # Direct2D stays: without it Qt Gui leaves out the DirectWrite font database that the
    # windows platform still calls, and nimbrel.exe does not link.
    -no-opengl -no-feature-vulkan
    -qt-zlib -qt-libpng -qt-pcre -qt-freetype -qt-harfbuzz -no-libjpeg -no-gif -no-ico
    -schannel -no-openssl -no-feature-sql -no-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml
    # Debian's +dfsg tarball has no src/3rdparty/wintab, which tablet input needs.
    -no-feature-tabletevent
    -nomake examples -nomake tests
    -qt-host-path "$host_prefix"
    --
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
    -DQt6HostInfo_DIR="$host_cmake_dir/Qt6HostInfo"
)
# What makes one build differ from another: the options, without the folders.
recipe="qtbase $qt_version for x86_64-w64-mingw32: ${configure_options[*]:2}"
recipe=${recipe%% -- *}

# The licence files of Qt and of the libraries it bundles, and the Debian source version, kept
# in the install (the source goes once the build is done): the Windows download's notices
# (THIRD-PARTY.txt) are made from them.
licences=$prefix/licenses
licence_files=(LICENSES/LGPL-3.0-only.txt LICENSES/GPL-3.0-only.txt debian/copyright
               src/3rdparty/zlib/LICENSE src/3rdparty/zlib/qt_attribution.json
               src/3rdparty/libpng/LICENSE src/3rdparty/libpng/qt_attribution.json
               src/3rdparty/pcre2/LICENCE src/3rdparty/pcre2/LICENCE-SLJIT
               src/3rdparty/pcre2/qt_attribution.json
               src/3rdparty/freetype/LICENSE.txt src/3rdparty/freetype/docs/FTL.TXT
               src/3rdparty/freetype/ZLIB-LICENSE.txt src/3rdparty/freetype/BDF-LICENSE.txt
               src/3rdparty/freetype/PCF-LICENSE.txt src/3rdparty/freetype/qt_attribution.json
               src/3rdparty/harfbuzz-ng/COPYING src/3rdparty/harfbuzz-ng/qt_attribution.json
               src/network/kernel/PSL-LICENSE.txt src/network/kernel/qt_attribution.json
               src/3rdparty/libpsl/src/LICENSE.chromium src/3rdparty/libpsl/qt_attribution.json)
keep_licences() {
    local source=$work/source/qtbase file dsc
    rm -rf "$licences"
    for file in "${licence_files[@]}"; do
        mkdir -p "$licences/$(dirname "$file")"
        cp "$source/$file" "$licences/$file"
    done
    # "qt6-base 6.4.2+dfsg-10": where the source of this Qt is found.
    dsc=$(find "$work/source" -maxdepth 1 -name 'qt6-base_*.dsc' -print -quit)
    [[ -n $dsc ]] || { echo "no qt6-base .dsc in $work/source"; return 1; }
    dsc=$(basename "$dsc" .dsc)
    echo "qt6-base ${dsc#qt6-base_}" >"$licences/SOURCE"
}

fail() {
    echo "qt: $1 failed; the last lines of $log:" >&2
    tail -n "${NIMBREL_QT_LOG_LINES:-40}" "$log" >&2 || true
    exit 1
}
# Runs one phase with its output in the log, and says how long it took.
phase() {
    local name=$1 start=$SECONDS
    shift
    echo "==== $name ($(date -u +%H:%M:%S))" >>"$log"
    echo "qt: $name ..."
    "$@" >>"$log" 2>&1 || fail "$name"
    echo "qt: $name done in $((SECONDS - start)) s"
}

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

# apt-get source needs a deb-src entry for the main archive; it gets a sources file of its own.
add_source_entry() {
    if holds "$(apt-cache showsrc qt6-base 2>/dev/null)" '^Package: qt6-base'; then
        return 0
    fi
    local list=/etc/apt/sources.list.d/nimbrel-deb-src.sources
    if [[ ! -f $list ]]; then
        local codename
        codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
        printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
            "Suites: $codename $codename-updates" 'Components: main' \
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
            "${sudo[@]}" tee "$list"
    fi
    "${sudo[@]}" apt-get update -q
    holds "$(apt-cache showsrc qt6-base)" '^Package: qt6-base'
}

# The same Debian revision as the host Qt when the archive still has it, so the tools match.
fetch_source() {
    rm -rf "$work/source"
    mkdir -p "$work/source"
    cd "$work/source"
    local host_version
    host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
    if [[ -z $host_version ]] || ! apt-get source -q "qt6-base=$host_version"; then
        apt-get source -q qt6-base
    fi
    local folder
    folder=$(find . -maxdepth 1 -type d -name "qt6-base-$qt_version*" -print -quit)
    [[ -n $folder && -x $folder/configure ]] || { echo "no qt6-base-$qt_version source folder"; return 1; }
    ln -sfn "$folder" qtbase
    touch "$work/source.done"
}

configure_qt() {
    rm -rf "$work/build"
    mkdir -p "$work/build"
    cd "$work/build"
    "$work/source/qtbase/configure" "${configure_options[@]}"
    touch "$work/configure.done"
}

# Whether the install keeps every licence file of the list, and where its source came from.
licences_kept() {
    local file
    [[ -f $licences/SOURCE ]] || return 1
    for file in "${licence_files[@]}"; do
        [[ -f $licences/$file ]] || return 1
    done
}

if [[ -f $stamp && "$(cat "$stamp")" == "$recipe" ]]; then
    # An install made before these licence files were kept: fetch the source for them alone.
    if ! licences_kept; then
        : >"$log.licences"
        log=$log.licences
        mkdir -p "$work"
        [[ -f $work/source.done ]] || {
            phase "source entry" add_source_entry
            phase "fetching qt6-base for its licence files" fetch_source
        }
        phase "keeping the licence files" keep_licences
        rm -rf "$work"
    fi
    echo "qt: static Qt $qt_version for Windows is ready in $prefix"
    exit 0
fi

mkdir -p "$(dirname "$prefix")"
total_start=$SECONDS
: >"$log"
echo "qt: building static Qt $qt_version for Windows into $prefix (log: $log)"
[[ -f $host_cmake_dir/Qt6HostInfo/Qt6HostInfoConfig.cmake ]] ||
    { echo "qt: the host Qt's Qt6HostInfo package is missing (Debian: qt6-base-dev)" >&2; exit 1; }
# A recipe that changed or a half install: start the install over.
rm -rf "$prefix"
if [[ ! -f $work/recipe || "$(cat "$work/recipe")" != "$recipe" ]]; then
    rm -rf "$work"
    mkdir -p "$work"
    echo "$recipe" >"$work/recipe"
fi
if [[ ! -f $work/source.done ]]; then
    phase "source entry" add_source_entry
    phase "fetching qt6-base" fetch_source
fi
[[ -f $work/configure.done ]] || phase "configuring" configure_qt
phase "building" cmake --build "$work/build" --parallel "$jobs"
phase "installing" cmake --install "$work/build"
phase "keeping the licence files" keep_licences
echo "$recipe" >"$stamp"
rm -rf "$work"
echo "qt: static Qt $qt_version for Windows ready in $prefix after $((SECONDS - total_start)) s"
