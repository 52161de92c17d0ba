#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), then configures and builds.
# usage: scripts/setup.sh BUILD_DIR [extra cmake arguments]
# Prints "time: set-up N s" and "time: build N s".
#        (KT_BUILD_TARGETS: the targets to build, space-separated; default all of them)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
shift || true
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
  fonts-baekmuk libpng-dev libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb x11-utils
  xdotool imagemagick sox python3 clang libclang-rt-14-dev libimgui-dev
  libfluidsynth-dev timgm6mb-soundfont)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
cmake -S "$here" -B "$build" -G Ninja "$@"
echo "time: set-up $SECONDS s"
started=$SECONDS
status=0
# shellcheck disable=SC2086  # one word a target
cmake --build "$build" ${KT_BUILD_TARGETS:+--target $KT_BUILD_TARGETS} || status=$?
# The build's time also when it fails.
echo "time: build $((SECONDS - started)) s"
exit $status
