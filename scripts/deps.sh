#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and those named as arguments, when
# any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-base-dev-tools libicu-dev
      libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev fonts-liberation fonts-wine
      fonts-dejavu-core tango-icon-theme libqt6svg6 python3 xvfb xauth libtiff-tools "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The windows are designed in Tahoma, the plots and the sheet in Arial and Times New Roman.
# fonts-liberation's faces answer to the last two through fontconfig's metric aliases; Wine's
# Tahoma lies outside fontconfig's folders, so it is linked into the local font folder.
tahoma=/usr/local/share/fonts/wine-tahoma
if [ ! -e "$tahoma/tahoma.ttf" ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo mkdir -p "$tahoma"
  $sudo ln -sf /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$tahoma/"
  $sudo fc-cache -f "$tahoma" >/dev/null 2>&1 || true
fi
