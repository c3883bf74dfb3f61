#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Only what is missing is installed, so a second run costs nothing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  libgtest-dev
  libcrypto++-dev hershey-fonts-data
  libfontconfig-dev fonts-liberation2 libfreetype-dev fonts-dejavu-core
  libpolyclipping-dev
  xvfb xauth
  breeze-icon-theme libqt6svg6 qt6-translations-l10n
  libqpdf-dev qpdf libpoppler-qt6-dev libpoppler-cpp-dev poppler-utils ghostscript
  libhunspell-dev hunspell-de-de hunspell-en-us
  libzint-dev zint
  cups-daemon cups-client libcups2-dev socat
  libzip-dev libxlsxwriter-dev libpugixml-dev libfreexl-dev python3
  antiword libwmf-dev libuemf-dev libdxflib-dev
  libpotrace-dev
  # test fixtures and independent readers
  python3-xlwt python3-docx python3-openpyxl python3-ezdxf python3-cairo python3-pil
  libwmf-bin plotutils imagemagick netpbm zbar-tools python3-zxing-cpp
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
