#!/usr/bin/env bash
# Starts the Standalone build on a virtual X display and checks that its window opens with the
# editor in it: a window named "ZR Tarrow" at least as large as the editor's default size, and
# the editor's accent colour on screen.
#   standalone_in_xvfb.sh <path to the "ZR Tarrow" Standalone program>
set -euo pipefail

app="$1"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT

# Settings and the log go to a scratch home, never the real one.
export HOME="$work/home" XDG_STATE_HOME="$work/home/.local/state" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

# Runs on the virtual display: waits for the window, measures it and takes screenshots until the
# editor has painted: pixels in the light theme's accent (the mark, the knobs' arcs). Waits are
# long enough for a machine whose cores are busy.
cat > "$work/inside.sh" << 'INSIDE'
set -u
accent_pixels() {
    convert "$1" -alpha off -fuzz 3% -transparent "#ef7d2d" -alpha extract -negate \
        -format "%[fx:round(mean*w*h)]" info:
}
"$1" > "$2/app.log" 2>&1 &
pid=$!
id=""
for _ in $(seq 1 600); do
    id="$(xdotool search --name "^ZR Tarrow$" 2> /dev/null | head -n 1)"
    [ -n "$id" ] && break
    sleep 0.2
done
if [ -z "$id" ]; then
    echo "no window named ZR Tarrow in 120 s"
    kill "$pid" 2> /dev/null
    exit 1
fi
for _ in $(seq 1 240); do
    import -window root "$2/screen.png"
    accent_pixels "$2/screen.png" > "$2/accent"
    [ "$(cat "$2/accent")" -ge 200 ] && break
    sleep 0.5
done
xdotool getwindowgeometry --shell "$id" > "$2/geometry"
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
exit 0
INSIDE

xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" bash "$work/inside.sh" "$app" "$work"

# shellcheck disable=SC1091
. "$work/geometry"
echo "window ${WIDTH}x${HEIGHT}"
if [ "$WIDTH" -lt 700 ] || [ "$HEIGHT" -lt 666 ]; then
    echo "the window is smaller than the editor's 700 x 666"
    exit 1
fi

accent="$(cat "$work/accent")"
echo "accent pixels: $accent"
if [ "$accent" -lt 200 ]; then
    echo "the editor is not on screen"
    exit 1
fi
