#!/usr/bin/env bash
# Makes a program's manual page from its own help, with help2man: the program's --help, then,
# for each command its help lists under "Commands:", that command's help in a section of its own,
# so the page names every command and every option. The page is written compressed (gzip -9n).
#   tools/manual-page.sh PROGRAM OUTPUT.1.gz "WHAT IT DOES"
set -euo pipefail
program=$(realpath "$1")
output=$2
what=$3
name=$(basename "$program")
command -v help2man >/dev/null ||
    { echo "manual-page: help2man is missing (Debian: help2man; tools/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# help2man runs NAME --help; this stand-in of that name answers with the whole help. Each command's "Options:" becomes a sub-heading of its section, not the page's OPTIONS.
cat >"$work/$name" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
"$program" --help
for command in \$("$program" --help | sed -n '/^Commands:\$/,/^\$/s/^  \([a-z][a-z-]*\)  .*/\1/p'); do
    printf '\n*%s %s*\n' "$name" "\$command"
    "$program" help "\$command" | sed -e "1{/^Usage:/G}" -e "s/^\([A-Z][a-z]*\):\$/\1 of \$command:/"
done
SCRIPT
chmod +x "$work/$name"

# The page is named after the program; its version is the program's own ("Nimbrel 1.0a").
version=$("$program" --version)
version=${version##* }
# Without a display: the window's --help and --version are answered before it opens one.
env -u DISPLAY -u WAYLAND_DISPLAY help2man --no-info --locale=C.UTF-8 --section=1 \
    --name="$what" --manual="User Commands" --version-string="$version" --output="$work/$name.1" "$work/$name"
grep -q '^\.SH OPTIONS' "$work/$name.1" || { echo "manual-page: $name's help has no options" >&2; exit 1; }
gzip -9n <"$work/$name.1" >"$output.tmp"
mv "$output.tmp" "$output"
