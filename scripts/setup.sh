#!/usr/bin/env bash
# Installs every Debian package Quillsnap needs to build, run and test.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libwebp-dev
  libexif-dev libheif-dev liblcms2-dev
  libgmime-3.0-dev libglib2.0-dev libcurl4-gnutls-dev libsecret-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  openbox
  xvfb xauth xdotool xdg-utils x11-utils imagemagick
  msmtp python3 python3-aiosmtpd openssl dbus gnome-keyring
  dpkg-dev desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -o DPkg::Lock::Timeout=600
  $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
