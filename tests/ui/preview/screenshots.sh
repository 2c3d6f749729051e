#!/usr/bin/env bash
# Screenshots under Xvfb of the preview window, with a photo smaller than the
# window and one larger (resized to at most 8000 pixels), and of the property
# dialog. Not a test: a way to look at these windows as a user sees them.
# Arguments: the screenshot tour program (tests/ui/tools/ScreenshotTour.cpp), a
# folder for the PNG files, a small and a large photo.
set -euo pipefail
tour=$1 out=$2 small=$3 large=$4
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out" "$work/bin" "$work/config/quillsnap"
bin=$(dirname "$tour")
cp "$tour" "$work/bin/"
cp "$bin"/IK5*.so "$bin"/MAPI32.so "$work/bin/"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

exec 3< <(Xvfb -displayfd 1 -screen 0 1400x1000x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 20 number <&3
export DISPLAY=:$number

# One run of the program with one photo; $1 names the shots, $2 the settings.
shoot() {
  local name=$1 settings=$2 photo=$3
  printf '[Setup]\n%s\nPreviewX=620\nPreviewY=20\nPreviewCX=600\nPreviewCY=800\n' "$settings" \
    > "$work/bin/Quillsnap.ini"
  "$work/bin/$(basename "$tour")" "$photo" &
  local pid=$!
  sleep "${SHOT_WAIT:-8}"
  local main
  main=$(xdotool search --onlyvisible --name Quillsnap | head -1)
  # The first cell lies at the top left of the thumbnail view, under the bars.
  xdotool mousemove --window "$main" 100 200 click --repeat 2 --delay 60 1
  sleep 3
  import -window root "$out/preview-$name.png"
  xdotool key alt+Escape 2>/dev/null || true
  local preview
  preview=$(xdotool search --onlyvisible --name "$photo" | head -1 || true)
  [ -n "$preview" ] && xdotool key --window "$preview" Escape
  xdotool mousemove 700 300 keydown alt key Escape keyup alt
  sleep 1
  if [ "$name" = small ]; then
    # The context menu's first item, properties.
    xdotool mousemove --window "$main" 100 200 click 3
    sleep 1
    xdotool mousemove_relative 30 10 click 1
    sleep 2
    import -window root "$out/property-dialog.png"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shoot small $'WidthValue=560\nHeightValue=560' "$small"
shoot large $'WidthValue=8000\nHeightValue=8000\nSplit=0' "$large"
ls -l "$out"
