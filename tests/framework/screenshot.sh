#!/usr/bin/env bash
# Shows the framework demo (menu, tool bar with captions, rebar with the dialog
# bar as a second band, status bar with two indicator panes, two-row splitter)
# in a real X window of its own Xvfb, saves a screenshot and checks that it is
# not blank. Exit 77 (skipped) when Xvfb or ImageMagick is missing.
set -u
demo=$1
out=$2
command -v Xvfb >/dev/null && command -v import >/dev/null && command -v identify >/dev/null || exit 77

tmp=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
display=":$(head -n1 "$tmp/display")"

# The demo closes itself 8 s after its window is shown; the screenshot is taken
# as soon as the window is there (start-up is slow under the sanitizers).
DISPLAY=$display QT_QPA_PLATFORM=xcb "$demo" 8000 &
app=$!
colours=0
for _ in $(seq 40); do
    sleep 0.5
    import -display "$display" -window root "$out" 2>/dev/null || continue
    colours=$(identify -format '%k' "$out")
    [ "$colours" -gt 20 ] && break
done
wait "$app" || { echo "the demo failed"; exit 1; }
echo "screenshot $out: $colours colours"
[ "$colours" -gt 20 ] || { echo "the screenshot looks blank"; exit 1; }
