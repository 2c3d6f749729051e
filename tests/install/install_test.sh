#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and runs the installed program as a user
# would, headless, with its own HOME, configuration, runtime and temporary folders:
#  1. the settings file is written in $XDG_CONFIG_HOME/quillsnap and nothing beside the program;
#  2. a second copy started with three photos hands them to the running one and ends; the
#     running one adds them (three resized files appear in its temporary folder).
# Arguments: the build folder, the folder of test photos.
set -euo pipefail
build=$1
photos=$2
work=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill -9 "$first" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
program=$stage/usr/bin/quillsnap
private=$stage/usr/lib/quillsnap
[ -L "$program" ] || { echo "no program link in bin"; exit 1; }
[ -x "$private/quillsnap" ] || { echo "no program in lib/quillsnap"; exit 1; }
[ -L "$stage/usr/bin/quillsnap-mail-account" ] && [ -x "$private/quillsnap-mail-account" ] ||
  { echo "no mail account command"; exit 1; }
for f in IK5COM.so IK5FILE.so IK5PRINT.so IK5EFFECT.so MAPI32.so; do
  [ -f "$private/$f" ] || { echo "missing $f"; exit 1; }
done
[ ! -e "$private/Quillsnap.portable" ] || { echo "installed copy marked portable"; exit 1; }
for f in applications/quillsnap.desktop metainfo/org.quillsnap.Quillsnap.metainfo.xml \
         icons/hicolor/16x16/apps/quillsnap.png icons/hicolor/256x256/apps/quillsnap.png; do
  [ -f "$stage/usr/share/$f" ] || { echo "missing share/$f"; exit 1; }
done
before=$(ls -A "$private")

export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/run
export TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME/quillsnap" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A mail route, so the program starts: a sendmail stand-in that takes everything.
printf '[Mail]\nSendmailCommand=/bin/true\n' > "$XDG_CONFIG_HOME/quillsnap/mail.ini"

"$program" &
first=$!
# The socket is in the private folder beside the lock.
socket=$XDG_RUNTIME_DIR/quillsnap/Quillsnap.sock
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "the first copy does not receive"; exit 1; }

timeout 20 "$program" "$photos/rgb420.jpg" "$photos/orient6.jpg" "$photos/gray.jpg"
count=0
for _ in $(seq 150); do
  count=$(find "$TMPDIR" -name '*.jpg' | wc -l)
  [ "$count" -ge 3 ] && break
  sleep 0.1
done
[ "$count" -eq 3 ] || { echo "the running copy added $count of 3 photos"; exit 1; }

kill -TERM "$first"
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$first" 2>/dev/null; then echo "SIGTERM did not end the program"; exit 1; fi
wait "$first" || true
first=
[ -f "$XDG_CONFIG_HOME/quillsnap/Quillsnap.ini" ] || { echo "no settings file in the config folder"; exit 1; }
after=$(ls -A "$private")
[ "$before" = "$after" ] || { echo "files written beside the program: $after"; exit 1; }
echo "installed program: settings in $XDG_CONFIG_HOME/quillsnap, three photos handed over"
