#!/usr/bin/env bash
# The install as a user meets it: the tree `cmake --install` makes (launchers on PATH, stripped
# programs, desktop entry, a manifest that uninstalls it all), then the Debian package installed
# with apt, run from PATH by root and by an ordinary user, and removed again.
# The package is also checked as a distributor would: lintian (no errors, no warnings), its files
# only in /opt/nimbrel, /usr/bin and /usr/share, its manual pages and metainfo.
#   tools/check-install.sh BUILD_FOLDER      (a Release build of nimbrel and nimbrel-cli)
set -euo pipefail
source "$(dirname "$0")/script-helpers.sh"
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/nimbrel-install.XXXXXX)
chmod 755 "$work"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
installed=""
cleanup() {
    if [[ -n "$installed" ]]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q nimbrel >/dev/null 2>&1 ||
            echo "check-install: could not remove the package nimbrel again" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs a command as an ordinary user with a home of its own.
as_user() {
    local home=$1; shift
    "${sudo[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@"
}

echo "--- cmake --install into a prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
folder=$prefix/lib/nimbrel
for program in nimbrel nimbrel-cli; do
    [[ -L $prefix/bin/$program ]] || fail "bin/$program is not a launcher link"
    [[ $(readlink -f "$prefix/bin/$program") == "$(readlink -f "$folder/$program")" ]] ||
        fail "bin/$program does not lead to the program folder"
    holds "$(file -L "$folder/$program")" ', stripped' || fail "$program is not stripped"
done
for f in clouds.bmp cloudshgt.bmp view.bmp Muster.bmp stations.tsv; do
    [[ -f $folder/$f ]] || fail "$f is not in the program folder"
done
entry=$prefix/share/applications/nimbrel.desktop
grep -qx "Exec=\"$folder/nimbrel\"" "$entry" || fail "the desktop entry does not start $folder/nimbrel"
grep -q '^Categories=Game;Simulation;' "$entry" || fail "the desktop entry has no categories"
[[ -f $prefix/share/icons/hicolor/scalable/apps/nimbrel.svg ]] || fail "no icon"
holds "$(file "$prefix/share/icons/hicolor/48x48/apps/nimbrel.png")" 'PNG image data, 48 x 48' ||
    fail "no 48 px icon"
for page in nimbrel nimbrel-cli; do
    holds "$(zcat "$prefix/share/man/man1/$page.1.gz")" "^\.TH ${page^^} \"1\"" ||
        fail "no manual page $page(1)"
done
[[ $(ls "$prefix"/share/metainfo/*.metainfo.xml | wc -l) -eq 1 ]] || fail "no AppStream metainfo"

# From another folder, through the launcher: the bitmaps come from the program folder, and with
# no simulator the theme goes there too (the folder is the user's own, so writable).
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && HOME=$work WINEPREFIX=$work/no-prefix QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/nimbrel-cli" generate --seed 5 --name tree >/dev/null 2>&1) ||
    fail "nimbrel-cli from the launcher failed"
[[ -f $folder/tree.wtb && -f $folder/tree.wt && -f $folder/tree.bmp ]] ||
    fail "the theme is not in the program folder"
[[ $("$prefix/bin/nimbrel" --version) == "$("$prefix/bin/nimbrel-cli" --version)" ]] ||
    fail "the two programs show different versions"

# The manifest lists everything installed; removing what it lists leaves only folders.
manifest=$build/install_manifest.txt
rm "$folder"/tree.*
diff <(sort "$manifest") <(find "$prefix" ! -type d | sort) ||
    fail "install_manifest.txt does not list exactly what was installed"
xargs rm <"$manifest"
[[ -z $(find "$prefix" ! -type d) ]] || fail "files left after removing the manifest's"
echo "install tree: OK"

# What a distributor checks before taking the package: lintian, where its files go, its fields,
# the documents Debian asks of every package, the AppStream metainfo.
check_package_as_distributor() {
    local deb=$1 paths outside field
    paths=$(awk '{print $6}' "$work/contents")
    outside=$(grep -v -e '^\./$' -e '^\./opt/$' -e '^\./usr/$' -e '^\./opt/nimbrel/' \
        -e '^\./usr/bin/' -e '^\./usr/share/' <<<"$paths" || true)
    [[ -z $outside ]] || fail "the package installs outside /opt/nimbrel, /usr/bin, /usr/share: $outside"
    for path in usr/share/icons/hicolor/scalable/apps/nimbrel.svg \
        usr/share/icons/hicolor/48x48/apps/nimbrel.png usr/share/man/man1/nimbrel.1.gz \
        usr/share/man/man1/nimbrel-cli.1.gz usr/share/doc/nimbrel/copyright \
        usr/share/doc/nimbrel/changelog.gz usr/share/lintian/overrides/nimbrel; do
        holds "$paths" -x "\./$path" || fail "the package has no /$path"
    done
    [[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "the package's section is not utils"
    field=$(dpkg-deb -f "$deb" Description)
    [[ $field != *";"* ]] || fail "the description holds list separators: $field"
    [[ $(awk '{print length}' <<<"$field" | sort -n | tail -n 1) -lt 80 ]] ||
        fail "the description has lines of 80 characters or more"

    mkdir "$work/unpacked"
    dpkg-deb -x "$deb" "$work/unpacked"
    local doc=$work/unpacked/usr/share/doc/nimbrel
    holds "$(head -n 1 "$doc/copyright")" \
        -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in Debian's machine-readable form"
    grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no GPL-3+"
    grep -q '^Files: \*/stations.tsv$' "$doc/copyright" && grep -q '^License: ISC$' "$doc/copyright" ||
        fail "the copyright file names no ISC licence for the weather stations' table"
    holds "$paths" -x '\./opt/nimbrel/lib/nimbrel/stations\.tsv' ||
        fail "the package has no weather stations' table"
    holds "$(zcat "$doc/changelog.gz" | sed -n 1p)" "^nimbrel ($(dpkg-deb -f "$deb" Version)) " ||
        fail "the changelog does not start with this version"
    appstreamcli validate --no-net "$work"/unpacked/usr/share/metainfo/*.metainfo.xml >"$work/appstream" ||
        { cat "$work/appstream" >&2; fail "the AppStream metainfo is not valid"; }

    # lintian: errors and warnings fail (those the package overrides, each with its reason, not).
    lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
        { cat "$work/lintian" >&2; fail "lintian finds faults in the package"; }
    echo "lintian: no errors, no warnings ($(grep -c '^[IP]: ' "$work/lintian" || true) remarks below)"
}

echo "--- Debian package"
# The package this run made, as cpack names it: an older version's beside it is not this build's.
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$work/cpack.log")
[[ -n $deb && $deb != *$'\n'* && -f $deb ]] ||
    { cat "$work/cpack.log" >&2; fail "cpack named no single package it made"; }
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] ||
    fail "the package's dependencies were not computed: '$depends'"
# Fetching the weather: Qt Network, and OpenSSL, which its TLS plugin loads at run time.
[[ $depends == *libqt6network6* && $depends == *libssl3* ]] ||
    fail "the package does not depend on what fetching the weather needs: '$depends'"
dpkg-deb -c "$deb" >"$work/contents"
grep -q ' ./opt/nimbrel/lib/nimbrel/nimbrel-cli$' "$work/contents" ||
    fail "the package does not install into /opt/nimbrel"
check_package_as_distributor "$deb"
cp "$deb" "$work/"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$work/$(basename "$deb")" \
    >/dev/null
installed=yes
[[ $(command -v nimbrel-cli) == /usr/bin/nimbrel-cli ]] || fail "nimbrel-cli is not on PATH"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY nimbrel --version) || fail "nimbrel --version failed"
holds "$version" '^Nimbrel ' || fail "nimbrel --version said '$version'"
(cd "$work" && nimbrel-cli generate --seed 5 --out "$work/root.wtb" >/dev/null) ||
    fail "nimbrel-cli generate from PATH failed"
nimbrel-cli inspect "$work/root.wtb" >/dev/null || fail "the theme does not read back"

# An ordinary user cannot write /opt/nimbrel: settings and themes go to the
# user's own folder, which gets the template and the bitmaps.
home=$work/home
mkdir "$home"
"${sudo[@]}" chown nobody "$home"
# Every file and folder of /opt/nimbrel with its times, size and mode, before and after.
opt_listing() { find /opt/nimbrel -printf '%p %y %m %s %T@ %C@\n' | sort; }
opt_listing >"$work/opt-before" || fail "cannot list /opt/nimbrel"
(cd "$home" && as_user "$home" nimbrel-cli generate --seed 5 --name shared >/dev/null) ||
    fail "nimbrel-cli generate --name failed for an ordinary user"
for f in shared.wtb shared.wt shared.bmp; do
    [[ -f $home/.config/nimbrel/$f ]] || fail "$f is not in the user's folder"
done
cmp -s "$home/.config/nimbrel/shared.wtb" "$work/root.wtb" ||
    fail "the same seed gave another theme for the user"
opt_listing >"$work/opt-after" || fail "cannot list /opt/nimbrel"
diff "$work/opt-before" "$work/opt-after" || fail "the user's run changed /opt/nimbrel"

# The manual pages as man shows them, each listing every option of its program's help (for
# nimbrel-cli, those of each of its commands too); the menu entry's icon where the menu finds it.
# (Each help is read whole first, so a failing program or an empty list fails the check.)
man_lists_help() {
    local page=$1 shown help options option
    shift
    shown=$(LC_ALL=C MANWIDTH=1000 man "$page" 2>/dev/null | col -b) || fail "man $page failed"
    help=$("$@") || fail "$* failed"
    options=$(grep -oE '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u) ||
        fail "$* lists no options"
    for option in $options; do
        holds "$shown" -e "$option\b" || fail "man $page does not show $option"
    done
}
man_lists_help nimbrel nimbrel --help
man_lists_help nimbrel-cli nimbrel-cli --help
help=$(nimbrel-cli --help) || fail "nimbrel-cli --help failed"
commands=$(sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z-]*\)  .*/\1/p' <<<"$help")
[[ -n $commands ]] || fail "nimbrel-cli --help lists no commands"
for command in $commands; do
    man_lists_help nimbrel-cli nimbrel-cli help "$command"
done
shown=$(LC_ALL=C MANWIDTH=1000 man nimbrel-cli 2>/dev/null | col -b) || fail "man nimbrel-cli failed"
holds "$shown" -e '--turbulent' && holds "$shown" -e '--size <N>' ||
    fail "man nimbrel-cli misses the commands' options"
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/nimbrel.desktop)
[[ -f /usr/share/icons/hicolor/scalable/apps/$icon.svg && -f /usr/share/icons/hicolor/48x48/apps/$icon.png ]] ||
    fail "the menu entry's icon '$icon' is not in /usr/share/icons/hicolor"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q nimbrel >/dev/null
installed=""
[[ ! -e /opt/nimbrel && ! -e /usr/bin/nimbrel-cli && ! -e /usr/share/applications/nimbrel.desktop &&
    ! -e /usr/share/man/man1/nimbrel-cli.1.gz ]] ||
    fail "files left after removing the package"
echo "Debian package: OK ($(basename "$deb"), Depends: $depends)"
