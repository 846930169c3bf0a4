#!/usr/bin/env bash
# The window as a pilot uses it, on an X display with a real window manager (openbox), driven with
# xdotool: type a name and a title, press GO, start again, press GO on the same name.
#   pilot_test.sh linux PROGRAM_FOLDER VERSION   nimbrel and its bitmaps from a Linux build
#   pilot_test.sh wine ZIP VERSION               the Windows zip, unzipped into C:\Nimbrel of a new
#                                                Wine prefix in which the simulator is registered
#   pilot_test.sh wine-setup SETUP.exe VERSION   the Windows installer, run silently (/S) in such a
#                                                prefix: the program in C:\Program Files\Nimbrel,
#                                                a folder then closed to writing as it is for a
#                                                user on Windows (as root Wine may write anywhere:
#                                                chattr +i closes it)
# VERSION is the build's, as the main window's title shows it ("1.0a": "FS Nimbrel 1.0a").
# What it checks: the theme, descriptor and thumbnail land where GO puts them and nb.ini beside the
# program (in %APPDATA%\Nimbrel when the program folder is closed); a second start restores the settings; GO on the same name asks before overwriting, with
# the keyboard on OK as soon as the question opens (Return presses it, Escape does nothing); a
# close request to the disabled main window while it asks does not end the program; the main
# window cannot be maximised or resized.
# Under Wine also with display scaling (LogPixels 144 and 192, 150 % and 200 %): the window grows
# with it and fits on a 1920 x 1080 and a 3840 x 2160 screen.
# Set NIMBREL_PILOT_SCREENSHOT=FILE.png to keep a picture of the window (needs scrot); under Wine
# FILE-144.png and FILE-192.png show it scaled.
set -euo pipefail
source "$(dirname "$0")/../../tools/script-helpers.sh"

mode=${1:-}
given=${2:-}
version=${3:-}
if [[ ($mode != linux && $mode != wine && $mode != wine-setup) || -z $given || -z $version ]]; then
    echo "usage: $0 linux PROGRAM_FOLDER VERSION | wine ZIP VERSION | wine-setup SETUP.exe VERSION" >&2
    exit 2
fi
needed=(Xvfb openbox xdotool wmctrl xprop)
[[ $mode == wine ]] && needed+=(wine wineboot wineserver unzip)
[[ $mode == wine-setup ]] && needed+=(wine wineboot wineserver winepath chattr)
for tool in "${needed[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh --test)"
        exit 77
    fi
done

if [[ $mode == wine-setup && $(id -u) -ne 0 ]]; then
    echo "SKIP: closing the program folder with chattr +i needs root"
    exit 77
fi

work=$(mktemp -d /tmp/nimbrel-pilot.XXXXXX)
pids=()
closed=
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [[ $mode != linux ]]; then wineserver -k >/dev/null 2>&1 || true; fi
    if [[ -n $closed ]]; then chattr -i "$closed" || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() { echo "pilot: $*"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# --- The display and its window manager ---------------------------------------------------------
# Under Wine as large as the largest screen the scaled window is checked against.
screen=1024x768x24
[[ $mode == wine ]] && screen=3840x2160x24
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
window_manager_up() { holds "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" 'window id'; }
wait_for 30 window_manager_up || fail "openbox did not start: $(cat "$work/openbox.log")"

# --- The program folder, the place of the themes, and how to start the program -------------------
if [[ $mode == linux ]]; then
    program=$work/program
    mkdir -p "$program"
    cp "$given/nimbrel" "$given"/*.bmp "$program/"
    # No simulator registered: themes go to the program folder.
    export WINEPREFIX=$work/no-wine QT_QPA_PLATFORM=xcb
    themes=$program
    window_class=nimbrel
    start_program() { (cd "$program" && exec ./nimbrel) >>"$work/program.log" 2>&1 & }
else
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a prefix"
    if [[ $mode == wine ]]; then
        unzip -q "$given" -d "$WINEPREFIX/drive_c" || fail "cannot unzip $given"
        windows_program='C:\Nimbrel\nimbrel.exe'
    else
        { wine "$given" /S && wineserver -w; } >"$work/setup.log" 2>&1 ||
            fail "the installer failed: $(cat "$work/setup.log")"
        windows_program='C:\Program Files\Nimbrel\nimbrel.exe'
    fi
    program=$(winepath -u "${windows_program%\\*}")
    [[ -f $program/nimbrel.exe ]] || fail "no nimbrel.exe in $program"
    if [[ $mode == wine-setup ]]; then
        chattr +i "$program" || fail "cannot close $program"
        closed=$program
        settings=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")/Nimbrel
    fi
    wine reg add 'HKLM\Software\Microsoft\Microsoft Games\Flight Simulator\9.0' /v 'exe Path' \
        /t REG_SZ /d 'C:\FS9' /reg:32 /f >/dev/null 2>&1 || fail "cannot register the simulator"
    themes=$WINEPREFIX/drive_c/FS9/Weather/Themes
    mkdir -p "$themes"
    window_class=nimbrel.exe
    start_program() { (cd "$program" && exec wine "$windows_program") >>"$work/program.log" 2>&1 & }
fi
# Where nb.ini goes: beside the program, unless the program folder is closed.
settings=${settings:-$program}

program_pid=
main_window=
find_main_window() {
    main_window=$(xdotool search --onlyvisible --name "^FS Nimbrel ${version//./\\.}\$" 2>/dev/null) ||
        return 1
    main_window=${main_window%%$'\n'*}
    [[ -n $main_window ]]
}
# Starts the program and waits for its main window.
start() {
    start_program
    program_pid=$!
    # Searched again until found: a window that goes while xdotool looks at it (Wine's own, at
    # a start) ends that search with an X error.
    wait_for 90 find_main_window || fail "the main window did not open: $(cat "$work/program.log")"
    # The maps are drawn once the window is up; give the start a moment to finish.
    sleep 1
}
running() { kill -0 "$program_pid" 2>/dev/null; }
# Waits for the program to end and checks its exit status.
expect_end() {
    wait_for 120 eval '! running' || fail "the program did not end after $1"
    local status=0
    wait "$program_pid" || status=$?
    [[ $status -eq 0 ]] || fail "the program ended with status $status after $1"
}
# A click at a point of the main window's inner area, as the controls are placed in it.
click_at() { xdotool mousemove --window "$main_window" "$1" "$2" click 1; }
click_go() { click_at 96 456; }
# The program's visible windows, and those other than the main window.
program_windows() { xdotool search --onlyvisible --class "^${window_class//./\\.}\$" 2>/dev/null || true; }
other_windows() { grep -vxF "$main_window" <<<"$(program_windows)" || true; }
# Whether a window of the program other than the main window is open; the first in $question.
question_open() {
    question=$(other_windows)
    question=${question%%$'\n'*}
    [[ -n $question ]]
}
# Presses GO and waits for the overwrite question; prints its window.
go_and_wait_for_question() {
    click_go
    local question=
    wait_for 30 question_open ||
        fail "GO on an existing name did not ask"
    echo "$question"
}
same_file() { cmp -s "$1" "$2"; }
snapshot() { cp "$themes/storm.wtb" "$work/$1.wtb"; }

# --- First start: name, title, GO ---------------------------------------------------------------
note "first start: a new theme"
start
if [[ -n ${NIMBREL_PILOT_SCREENSHOT:-} ]] && command -v scrot >/dev/null; then
    scrot -o "$NIMBREL_PILOT_SCREENSHOT" || note "no screenshot taken"
fi
allowed=$(xprop -id "$main_window" _NET_WM_ALLOWED_ACTIONS)
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    [[ $allowed != *"_NET_WM_ACTION_$action"* ]] ||
        fail "the window manager offers $action on the main window: $allowed"
done
geometry=$(xdotool getwindowgeometry "$main_window" | grep Geometry)
wmctrl -i -r "$main_window" -b add,maximized_vert,maximized_horz
sleep 0.5
[[ "$(xdotool getwindowgeometry "$main_window" | grep Geometry)" == "$geometry" ]] ||
    fail "the main window was maximised"

click_at 216 481 # Text1
xdotool type --delay 50 storm
click_at 389 481 # Text2
xdotool type --delay 50 'Grey day'
click_go
expect_end "GO"
for f in storm.wtb storm.wt storm.bmp; do
    [[ -f $themes/$f ]] || fail "$f is not in the themes folder $themes"
done
grep -q 'Title = "Grey day"' "$themes/storm.wt" || fail "descriptor: $(cat "$themes/storm.wt")"
cmp -s "$program/Muster.bmp" "$themes/storm.bmp" || fail "the thumbnail is not the template"
[[ -f $settings/nb.ini ]] || fail "nb.ini is not in $settings"
grep -q '^storm' "$settings/nb.ini" || fail "nb.ini does not hold the name: $(cat "$settings/nb.ini")"
[[ $settings == "$program" || ! -e $program/nb.ini ]] || fail "nb.ini is in the closed program folder"
cp "$settings/nb.ini" "$work/first.ini"
snapshot first

# --- Second start: the settings are back; GO asks; Return at once answers OK --------------------
note "second start: GO on the same name, Return as soon as the question opens"
start
# The restored name is what makes GO find the earlier theme.
go_and_wait_for_question >/dev/null
sleep 0.5 # a quick pilot's reaction
xdotool key Return
expect_end "Return on the overwrite question"
same_file "$work/first.wtb" "$themes/storm.wtb" && fail "Return did not overwrite the theme"
grep -q 'Title = "Grey day"' "$themes/storm.wt" || fail "the title was not restored"
same_file "$work/first.ini" "$settings/nb.ini" || fail "the restored settings changed"
snapshot second

# --- Third start: Escape and a close request change nothing; Return still answers ---------------
note "third start: Escape and closing the main window while the question is open"
start
question=$(go_and_wait_for_question)
sleep 0.5
xdotool key Escape
sleep 1
running || fail "Escape ended the program"
holds "$(program_windows)" -xF "$question" ||
    fail "Escape closed the question"
wmctrl -i -c "$main_window"
sleep 1.5
running || fail "a close request to the main window ended the program without an answer"
holds "$(program_windows)" -xF "$question" ||
    fail "the question went away after a close request to the main window"
same_file "$work/second.wtb" "$themes/storm.wtb" || fail "the theme changed before an answer"
xdotool key Return
expect_end "Return after Escape and a close request"
same_file "$work/second.wtb" "$themes/storm.wtb" && fail "Return did not overwrite the theme"
[[ ! -e $program/wtemp.bgl ]] || fail "wtemp.bgl was left behind"

# --- Under Wine: 150 % and 200 % display scaling ------------------------------------------------
if [[ $mode == wine ]]; then
    for scaling in "144 1920 1080" "192 3840 2160"; do
        read -r dpi screen_width screen_height <<<"$scaling"
        note "display scaling: LogPixels $dpi"
        # A new session, so that every process starts with the new density.
        wineserver -k >/dev/null 2>&1 || true
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >/dev/null 2>&1 || fail "cannot set LogPixels"
        start
        if [[ -n ${NIMBREL_PILOT_SCREENSHOT:-} ]] && command -v scrot >/dev/null; then
            scrot -o "${NIMBREL_PILOT_SCREENSHOT%.png}-$dpi.png" || note "no screenshot taken"
        fi
        # The inner area grows with the scaling (764 x 592 at 96); with its frame it fits.
        read -r width height < <(xwininfo -id "$main_window" |
            awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
        [[ $width -eq $((764 * dpi / 96)) && $height -eq $((592 * dpi / 96)) ]] ||
            fail "at LogPixels $dpi the window is $width x $height"
        read -r left right top bottom < <(xprop -id "$main_window" _NET_FRAME_EXTENTS |
            sed 's/.*= //; s/,//g')
        outer_width=$((width + left + right))
        outer_height=$((height + top + bottom))
        ((outer_width <= screen_width && outer_height <= screen_height)) ||
            fail "at LogPixels $dpi the window ($outer_width x $outer_height) does not fit a" \
                "$screen_width x $screen_height screen"
        wmctrl -i -c "$main_window"
        expect_end "closing the scaled window"
    done
fi
echo "PASS"
