#!/usr/bin/env bash
# The program under a real window manager (openbox on Xvfb), used with real
# pointer and key events: owned windows stay above their owners, dialogs
# opened from dialogs are modal, clicks move the focus, Return and Esc work
# in nested dialogs, and the window manager respects the windows' sizes.
#
# Usage: window_manager_test.sh SCENARIO PROGRAM
#   SCENARIO: address-book | preview | message-box | toolkit-dialogs | minimum-size
# Screenshots of every step go to QS_WM_SHOTS when that is set.
set -euo pipefail
scenario=$1 program=$2
here=$(dirname "$0")
source "$here/wm_session.sh"

# Template sizes and control rectangles (dialog units) of the dialogs used.
AB_SIZE=(418 153) AB_NEW=(350 94 60 12)
MA_SIZE=(231 124) MA_NAME=(20 22 194 12) MA_ADDRESS=(20 50 194 12)
SETUP_SIZE=(499 262) SETUP_CHOSEN=(34 138 76 10) SETUP_BROWSE=(180 138 50 12)
SETUP_FONT=(420 190 50 12) SETUP_OK=(322 228 88 24) SETUP_FOLDER=(48 150 186 12)

open_settings() {
  # The tool bar's last button (the menu bar takes no mnemonics).
  click_in "$main" 475 40
  wait_for 60 "the settings dialog" has_window "設定"
  setup=$(window_named "設定")
  wait_for 30 "the settings dialog to be active" active_is "$setup"
}

scenario_address_book() {
  printf '[Setup]\nShowAddress=1\nMapiAddressBook=0\n' > "$work/bin/Quillsnap.ini"
  start_program
  wait_for 30 "the main window to be active" active_is "$main"
  press_until ctrl+b 90 "the address book" has_window "アドレス帳"
  book=$(window_named "アドレス帳")
  wait_for 30 "the address book to be active" active_is "$book"
  shot "address-book"

  note "a new entry: the mail address dialog is modal over the address book"
  click_dlu "$book" "${AB_SIZE[@]}" "${AB_NEW[@]}"
  wait_for 60 "the mail address dialog" has_window "メールアドレス"
  entry=$(window_named "メールアドレス")
  wait_for 30 "the mail address dialog in front" in_front "$entry" "$book"
  shot "entry-dialog"

  note "a click on the address book's New button changes nothing"
  click_dlu "$book" "${AB_SIZE[@]}" "${AB_NEW[@]}"
  wait_for 30 "the mail address dialog back in front" in_front "$entry" "$book"
  stays 3 "one mail address dialog, in front" \
    eval '[ "$(count_named メールアドレス)" = 1 ] && above "$entry" "$book"'
  shot "after-click-on-book"

  note "Esc closes only the inner dialog"
  key Escape
  wait_for 30 "the mail address dialog to close" no_window "メールアドレス"
  has_window "アドレス帳" || fail "Esc in the inner dialog closed the address book"
  wait_for 30 "the address book active again" active_is "$book"

  note "click name, type, click address, type, Return"
  click_dlu "$book" "${AB_SIZE[@]}" "${AB_NEW[@]}"
  wait_for 60 "the mail address dialog" has_window "メールアドレス"
  entry=$(window_named "メールアドレス")
  wait_for 30 "the mail address dialog active" active_is "$entry"
  click_dlu "$entry" "${MA_SIZE[@]}" "${MA_NAME[@]}"
  type_text "Taro Yamada"
  click_dlu "$entry" "${MA_SIZE[@]}" "${MA_ADDRESS[@]}"
  type_text "taro@example.jp"
  shot "entry-typed"
  key Return
  wait_for 30 "Return to close the mail address dialog" no_window "メールアドレス"
  wait_for 30 "the address book active again" active_is "$book"
  shot "entry-added"
  key Return
  wait_for 30 "Return to close the address book" no_window "アドレス帳"
  local csv=$work/bin/AddressBook.csv
  wait_for 30 "the address book file" test -s "$csv"
  grep -q '"Taro Yamada","taro@example.jp"' "$csv" ||
    fail "the entry is not as typed: $(cat "$csv")"
  wait_for 30 "the main window active again" active_is "$main"

  note "a dialog without a sizing border can be neither sized nor maximised"
  press_until ctrl+b 90 "the address book" has_window "アドレス帳"
  book=$(window_named "アドレス帳")
  ! allows "$book" RESIZE || fail "the address book can be resized"
  ! allows "$book" MAXIMIZE_VERT || fail "the address book can be maximised"
  key Escape
  wait_for 30 "Esc to close the address book" no_window "アドレス帳"
}

# A point of window $1's client area outside window $2's frame, as far from
# it as the window allows (a click there hits $1, not $2): sets point=(x y).
uncovered_point() {
  local base=$1 cover=$2 bx by bw bh px py pw ph
  geometry "$base"
  bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
  geometry "$cover"
  px=$X py=$Y pw=$WIDTH ph=$HEIGHT
  local best=-1 cx cy gx gy d
  for cx in 20 $((bw / 2)) $((bw - 20)); do
    for cy in 20 $((bh / 2)) $((bh - 20)); do
      gx=$((bx + cx)) gy=$((by + cy))
      # The cover's frame: a border and a title bar around its client area.
      if ((gx > px - 20 && gx < px + pw + 20 && gy > py - 40 && gy < py + ph + 20)); then
        continue
      fi
      d=$(((gx - px - pw / 2) ** 2 + (gy - py - ph / 2) ** 2))
      if ((d > best)); then
        best=$d
        point=($cx $cy)
      fi
    done
  done
  ((best >= 0)) || fail "window $cover covers all of window $base"
}

scenario_preview() {
  local photos=$work/photos
  mkdir -p "$photos"
  convert -size 640x480 gradient:red-blue "$photos/a.jpg"
  convert -size 480x640 plasma:fractal "$photos/b.jpg"
  convert -size 800x600 xc:orange "$photos/c.jpg"
  # A remembered preview larger than the screen: it must open inside it.
  printf '%s\n' '[Setup]' 'WidthValue=320' 'HeightValue=320' 'Split=0' \
    'PreviewX=500' 'PreviewY=400' 'PreviewCX=900' 'PreviewCY=900' > "$work/bin/Quillsnap.ini"
  start_program "$photos"/a.jpg "$photos"/b.jpg "$photos"/c.jpg
  # The first thumbnail: its grey cell shows once the photos are added (a
  # progress window comes and goes meanwhile).
  wait_for 90 "the progress window to go" eval '[ "$(count_named Quillsnap)" = 1 ]'
  find_main || fail "no main window"
  geometry "$main"
  local cx=$((X + 10)) cy=$((Y + 180))
  wait_for 90 "the first thumbnail" eval \
    '[ "$(import -window root -crop 1x1+'$cx'+'$cy' txt:- 2>/dev/null | grep -o "#[0-9A-F]\{6\}" | head -1)" = "#808080" ]'
  shot "thumbnails"
  xdotool mousemove --window "$main" 128 200 click --repeat 2 --delay 100 1
  wait_for 60 "the preview" has_window ".*a\.jpg"
  preview=$(window_named ".*a\.jpg")
  wait_for 30 "the preview in front" in_front "$preview" "$main"
  shot "preview"

  note "a click on the disabled main window leaves the preview in front"
  uncovered_point "$main" "$preview"
  click_in "$main" "${point[@]}"
  sleep 0.5
  wait_for 30 "the preview back in front" in_front "$preview" "$main"
  stays 2 "the preview in front" above "$preview" "$main"
  shot "after-click-on-main"

  note "the preview opens inside the work area"
  eval "$(xwininfo -id "$preview" | awk '/Absolute upper-left X/{print "ax="$NF} /Absolute upper-left Y/{print "ay="$NF} /Width:/{print "aw="$NF} /Height:/{print "ah="$NF}')"
  ((ax >= 0 && ay >= 0 && ax + aw <= 1024 && ay + ah <= 768)) ||
    fail "the preview lies outside the screen: $ax,$ay ${aw}x$ah"

  note "arrows step, Esc closes"
  key Left
  wait_for 30 "the next photo" eval '[[ "$(title_of "$preview")" == *b.jpg ]]'
  shot "stepped"
  key Right
  wait_for 30 "the photo before" eval '[[ "$(title_of "$preview")" == *a.jpg ]]'
  key Escape
  wait_for 30 "Esc to close the preview" no_window ".*\.jpg"
  wait_for 30 "the main window active again" active_is "$main"
  shot "closed"
}

scenario_message_box() {
  start_program
  wait_for 30 "the main window to be active" active_is "$main"
  open_settings
  note "the chosen-folder option with no folder: OK says so in a message box"
  click_dlu "$setup" "${SETUP_SIZE[@]}" "${SETUP_CHOSEN[@]}"
  click_dlu "$setup" "${SETUP_SIZE[@]}" "${SETUP_FOLDER[@]}"
  key ctrl+a BackSpace
  click_dlu "$setup" "${SETUP_SIZE[@]}" "${SETUP_OK[@]}"
  wait_for 60 "the message box" one_transient_of "$setup"
  box=$(transients_of "$setup")
  wait_for 30 "the message box in front" in_front "$box" "$setup"
  shot "message-box"

  note "a click on the settings dialog leaves the message box in front"
  uncovered_point "$setup" "$box"
  click_in "$setup" "${point[@]}"
  sleep 0.5
  wait_for 30 "the message box back in front" in_front "$box" "$setup"
  stays 2 "one message box" one_transient_of "$setup"
  shot "after-click-on-settings"

  note "Return answers the box; the settings dialog is active again and stays"
  key Return
  wait_for 30 "the message box to close" eval '[ -z "$(transients_of "$setup")" ]'
  wait_for 30 "the settings dialog active again" active_is "$setup"
  has_window "設定" || fail "the settings dialog closed with the message box"
  shot "box-closed"
  key Escape
  wait_for 30 "Esc to close the settings dialog" no_window "設定"
  wait_for 30 "the main window active again" active_is "$main"
}

# Opens a toolkit dialog from the settings dialog with a click, checks that it
# stays in front and modal, and closes it with Esc.
toolkit_dialog_from_settings() {
  local what=$1
  shift
  click_dlu "$setup" "${SETUP_SIZE[@]}" "$@"
  wait_for 60 "the $what dialog" one_transient_of "$setup"
  local dialog
  dialog=$(transients_of "$setup")
  wait_for 30 "the $what dialog in front" in_front "$dialog" "$setup"
  shot "$what"
  uncovered_point "$setup" "$dialog"
  click_in "$setup" "${point[@]}"
  sleep 0.5
  wait_for 30 "the $what dialog back in front" in_front "$dialog" "$setup"
  stays 2 "the settings dialog open under the $what dialog" \
    eval 'has_window "設定" && one_transient_of "$setup"'
  shot "$what-after-click-on-settings"
  key Escape
  wait_for 30 "Esc to close the $what dialog" eval '[ -z "$(transients_of "$setup")" ]'
  wait_for 30 "the settings dialog active again" active_is "$setup"
  has_window "設定" || fail "Esc in the $what dialog closed the settings dialog"
}

scenario_toolkit_dialogs() {
  start_program
  wait_for 30 "the main window to be active" active_is "$main"
  open_settings
  click_dlu "$setup" "${SETUP_SIZE[@]}" "${SETUP_CHOSEN[@]}"
  toolkit_dialog_from_settings folder "${SETUP_BROWSE[@]}"
  toolkit_dialog_from_settings font "${SETUP_FONT[@]}"
  key Escape
  wait_for 30 "Esc to close the settings dialog" no_window "設定"
  wait_for 30 "the main window active again" active_is "$main"
}

scenario_minimum_size() {
  start_program
  wait_for 30 "the main window to be active" active_is "$main"
  shot "main"
  note "drag the main window's bottom-right corner far up and left with Alt+right button"
  geometry "$main"
  local x0=$((X + WIDTH - 30)) y0=$((Y + HEIGHT - 30))
  xdotool mousemove "$x0" "$y0" keydown alt mousedown 3
  local step
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 - step * (WIDTH - 60) / 8)) $((y0 - step * (HEIGHT - 60) / 8))
    sleep 0.1
  done
  xdotool mouseup 3 keyup alt
  sleep 1
  shot "shrunk"
  wait_for 30 "the main window's geometry to settle" program_alive
  local fx fy
  frame_origin "$main"
  geometry "$main"
  echo "main window frame now at $fx,$fy, client ${WIDTH}x$HEIGHT"
  ((fx >= 0 && fy >= 0)) || fail "the main window's frame left the screen: $fx,$fy"
  ((HEIGHT >= 520)) || fail "the main window is smaller than its minimum: ${WIDTH}x$HEIGHT"
  stays 2 "the main window on screen" eval 'frame_origin "$main" && ((fx >= 0 && fy >= 0))'
}

prepare_program "$program"
start_display
case $scenario in
  address-book) scenario_address_book ;;
  preview) scenario_preview ;;
  message-box) scenario_message_box ;;
  toolkit-dialogs) scenario_toolkit_dialogs ;;
  minimum-size) scenario_minimum_size ;;
  *)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
program_alive || fail "the program ended"
echo "PASS: $scenario"
