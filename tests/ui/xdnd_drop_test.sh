#!/usr/bin/env bash
# A real drop under Xvfb: files dragged from another X client (tools/XdndSource)
# onto the running program arrive as WM_DROPFILES and become thumbnails.
# Arguments: the program, the drag source, and optionally a folder of photos
# (made here when not given). The program runs from a copy of its folder so its
# settings file stays private to the test.
set -euo pipefail
program=$1 source=$2 photos=${3:-}
work=$(mktemp -d)
pids=()
source "$(dirname "$0")/end_processes.sh"
cleanup() {
  end_processes "${pids[@]}"
  rm -rf "$work"
}
trap cleanup EXIT

bin=$(dirname "$program")
mkdir -p "$work/bin" "$work/config/quillsnap"
cp "$program" "$work/bin/"
cp "$bin"/IK5*.so "$bin"/MAPI32.so "$work/bin/" 2>/dev/null || true
# Small resized files, so the size notice stays away.
printf '[Setup]\nWidthValue=320\nHeightValue=320\nSplit=0\n' > "$work/bin/Quillsnap.ini"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
if [ -z "$photos" ]; then
  photos=$work/photos
  mkdir -p "$photos"
  convert -size 640x480 gradient:red-blue "$photos/landscape.jpg"
  convert -size 480x640 plasma:fractal "$photos/portrait.jpg"
  convert -size 800x600 xc:orange "$photos/flat.jpg"
fi

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 20 number <&3
export DISPLAY=:$number
# A real X window, whatever platform the other tests run on.
export QT_QPA_PLATFORM=xcb

"$work/bin/$(basename "$program")" &
pids+=($!)
main=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --name '^Quillsnap$')
sleep 1
# Where the window is: without a window manager it keeps its stored placement.
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT


"$source" "$photos"/*.jpg > "$work/source.log" &
pids+=($!)
timeout 30 xdotool search --sync --limit 1 --name '^xdnd-source$' > /dev/null
sleep 0.5
# Press on the source (top-left corner), drag in steps, release mid-window.
tx=$((wx + ww / 2)) ty=$((wy + wh / 2))
xdotool mousemove 60 60 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((60 + (tx - 60) * step / 9)) $((60 + (ty - 60) * step / 9))
  sleep 0.1
done
xdotool mousemove "$tx" "$ty"
sleep 0.3
xdotool mouseup 1

# The first cell's grey shows left of its picture once the first photo is a
# thumbnail: 10 px into the view, 200 px below the window's top (below the bars).
px=$((wx + 10)) py=$((wy + 200))
cell=""
for _ in $(seq 1 120); do
  cell=$(import -window root -crop 1x1+$px+$py txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' || true)
  [ "$cell" = "#808080" ] && break
  sleep 0.5
done
import -window root "${QS_DROP_SCREENSHOT:-$work/after-drop.png}"
echo "source: $(cat "$work/source.log")"
if [ "$cell" != "#808080" ]; then
  echo "no thumbnail cell after the drop (pixel $cell)"
  exit 1
fi
echo "dropped photos became thumbnails"
