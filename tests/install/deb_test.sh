#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root and checks
# what a package manager and a desktop need: the files, the declared dependencies, a desktop
# entry and metainfo that their validators accept.
# Argument: the build folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/quillsnap_*.deb)
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libjpeg62-turbo libgmime-3.0; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib"; exit 1; }
done
for f in usr/bin/quillsnap usr/lib/quillsnap/quillsnap usr/lib/quillsnap/IK5FILE.so \
         usr/lib/quillsnap/MAPI32.so usr/share/applications/quillsnap.desktop \
         usr/share/metainfo/org.quillsnap.Quillsnap.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/quillsnap.png; do
  [ -e "$work/root/$f" ] || { echo "package lacks $f"; exit 1; }
done
desktop-file-validate "$work/root/usr/share/applications/quillsnap.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.quillsnap.Quillsnap.metainfo.xml"
(cd "$work/root" && find . -type f -o -type l | sort)
