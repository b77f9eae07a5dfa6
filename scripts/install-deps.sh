#!/usr/bin/env bash
# Installs the Debian packages that Vumo builds, runs and tests with.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ ccache pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libpolyclipping-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libfftw3-dev
  librsvg2-dev # the icon kit renders the icon drawings with librsvg and cairo
  libqpdf-dev libpoppler-cpp-dev libcurl4-openssl-dev libcups2-dev libarchive-dev lhasa
  fonts-wine fonts-liberation hershey-fonts-data fonts-dejavu-core fonts-urw-base35
  xvfb xauth x11-utils xdotool imagemagick librsvg2-bin libtiff-tools python3-pil netpbm
  clang libclang-rt-14-dev llvm lld
  t1utils ghostscript poppler-utils
  admesh python3-ezdxf python3-stl
  linuxcnc-uspace # its interpreter rs274 runs the NC program of the real-window relief job
  potrace # the tracing benchmark runs it beside the tracers
  python3-scipy # the smoothing window benchmark runs its Gaussian filter beside the kernels
)
# One query for all of them (one per package costs seconds on a slow machine); a package that
# dpkg does not know is left out of its answer and counts as missing too.
declare -A installed=()
while read -r p; do installed[$p]=1; done < <(
  dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
    awk '/ install ok installed$/ {print $1}' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
