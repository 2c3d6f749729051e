# Shared by the window-manager tests: the program on its own Xvfb display with
# openbox managing its windows, driven by real pointer and key events
# (xdotool, which sends them through the XTest extension).
#
# Sourced by window_manager_test.sh. Everything is polled with generous
# limits instead of fixed sleeps, so that a busy machine only makes the run
# slower, never wrong.

work=$(mktemp -d)
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/../end_processes.sh"
cleanup() {
  end_processes "${pids[@]}"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  shot "failure"
  exit 1
}

note() { echo "-- $*"; }

# Polls a command until it succeeds: wait_for SECONDS DESCRIPTION COMMAND...
wait_for() {
  local limit=$1 what=$2
  shift 2
  local end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  fail "timed out after ${limit}s waiting for: $what"
}

# Screenshots of every step go to QS_WM_SHOTS when set (outside the tree),
# else into the test's own temporary folder.
shot_count=0
shot() {
  local folder=${QS_WM_SHOTS:-$work/shots}
  mkdir -p "$folder"
  shot_count=$((shot_count + 1))
  import -window root "$folder/$(printf '%s-%02d-%s' "$scenario" "$shot_count" "$1").png" \
    2> /dev/null || true
}

# Starts Xvfb and openbox. Exit status 77 (skipped) only when no X server can start.
start_display() {
  local tool
  for tool in Xvfb openbox xdotool xprop xwininfo import convert; do
    command -v "$tool" > /dev/null || {
      echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"
      exit 1
    }
  done
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2> /dev/null)
  pids+=($!)
  local number=""
  read -r -t 60 number <&3 || true
  if [ -z "$number" ]; then
    echo "SKIP: no X server could start"
    exit 77
  fi
  export DISPLAY=:$number
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 60 "openbox to manage the display" wm_running
}

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# A copy of the program with its libraries in a private folder, its files
# (settings, address book) in that folder too.
prepare_program() {
  local program=$1 bin
  bin=$(dirname "$program")
  mkdir -p "$work/bin" "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$program" "$work/bin/"
  cp "$bin"/IK5*.so "$bin"/MAPI32.so "$work/bin/" 2> /dev/null || true
  touch "$work/bin/Quillsnap.portable"
  printf '[Setup]\nWidthValue=320\nHeightValue=320\nSplit=0\n' > "$work/bin/Quillsnap.ini"
  export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  export QT_QPA_PLATFORM=xcb
  unset QT_QPA_PLATFORMTHEME
  program_path=$work/bin/$(basename "$program")
}

start_program() {
  "$program_path" "$@" > "$work/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=""
  wait_for 90 "the main window" find_main
}

# The main window: titled Quillsnap and transient for nothing (a progress
# window or a message box may carry the same title for a while).
find_main() {
  local id
  main=""
  for id in $(xdotool search --onlyvisible --name '^Quillsnap$' 2> /dev/null); do
    if ! xprop -id "$id" WM_TRANSIENT_FOR 2> /dev/null | grep -q 'window id'; then
      main=$id
      return 0
    fi
  done
  return 1
}

# The visible window with exactly this title (the newest when there are several).
window_named() {
  xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | tail -1
}
count_named() {
  xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | wc -l
}
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }

# The window with the input focus (the client window the manager focused).
focused_window() {
  xdotool getwindowfocus 2> /dev/null
}
focus_is() { [ "$(focused_window)" = "$1" ]; }

# Client geometry of a window: sets X Y WIDTH HEIGHT.
geometry() {
  local shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2> /dev/null) || fail "window $1 is gone"
  eval "$shell"
}

# Clicks at a point of a window's client area.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Clicks at the centre of a control given in dialog units (x y cx cy) of a
# dialog whose template client size is (tw th) dialog units: the base units
# follow from the window's size in pixels.
click_dlu() {
  local win=$1 tw=$2 th=$3 x=$4 y=$5 cx=$6 cy=$7
  geometry "$win"
  local px=$(((2 * x + cx) * WIDTH / (2 * tw)))
  local py=$(((2 * y + cy) * HEIGHT / (2 * th)))
  click_in "$win" "$px" "$py"
}

# The managed windows from bottom to top, as openbox stacks them.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'
}
# Whether window $1 lies above window $2 in the manager's stacking order.
above() {
  local a b i=0 pa=-1 pb=-1 id
  a=$(printf '0x%x' "$1") b=$(printf '0x%x' "$2")
  for id in $(stacking); do
    [ "$((id))" = "$((a))" ] && pa=$i
    [ "$((id))" = "$((b))" ] && pb=$i
    i=$((i + 1))
  done
  ((pa >= 0 && pb >= 0 && pa > pb))
}

type_text() {
  xdotool type --delay 60 "$1"
}
key() {
  xdotool key "$@"
}

program_alive() { kill -0 "$program_pid" 2> /dev/null; }

# The managed windows transient for window $1 (dialogs it owns), newest last.
transients_of() {
  local parent id t
  parent=$(($1))
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'); do
    t=$(xprop -id "$id" WM_TRANSIENT_FOR 2> /dev/null | grep -o '0x[0-9a-f]*' || true)
    [ -n "$t" ] && [ "$((t))" = "$parent" ] && echo "$((id))"
  done
  return 0
}
one_transient_of() {
  local list
  list=$(transients_of "$1")
  [ "$(echo "$list" | grep -c .)" = 1 ]
}
# The window the manager made active.
active_window() {
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -1)
  echo $((id))
}
active_is() { [ "$(active_window)" = "$(($1))" ]; }
# Window $1 lies above window $2 and is the active window.
in_front() { above "$1" "$2" && active_is "$1"; }
# The title of a window.
title_of() {
  xdotool getwindowname "$1" 2> /dev/null
}
# Whether the manager offers an action (_NET_WM_ACTION_...) for a window.
allows() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$2\b"
}
# Holds for a while: fails when the condition turns false within SECONDS.
stays() {
  local limit=$1 what=$2
  shift 2
  local end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    "$@" > /dev/null 2>&1 || fail "no longer true: $what"
    sleep 0.3
  done
}

# Presses keys until a condition holds: right after start-up the keys may
# arrive before the program has put the focus anywhere.
press_until() {
  local keys=$1 limit=$2 what=$3
  shift 3
  local end=$((SECONDS + limit)) next=0
  while ((SECONDS < end)); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    if ((SECONDS >= next)); then
      xdotool key $keys
      next=$((SECONDS + 10))
    fi
    sleep 0.3
  done
  fail "timed out after ${limit}s pressing $keys for: $what"
}

# The top-left corner of a window's frame (title bar and border included):
# sets fx fy.
frame_origin() {
  local ax ay left top
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "ax="$NF} /Absolute upper-left Y/{print "ay="$NF}')"
  read -r left _ top _ <<< "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  fx=$((ax - left)) fy=$((ay - top))
}
