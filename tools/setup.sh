#!/bin/sh
# Installs what the build needs on a Debian machine (as root), then runs `make demo` or `make test`.
set -e
target=${1:-demo}
packages="make cmake g++ clang libclang-rt-14-dev pkg-config clang-format libsdl2-dev libpng-dev
libsndfile1-dev libfftw3-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool
console-data libncurses-dev libchafa-dev tmux scdoc
dpkg-dev file lintian"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
fi
cd "$(dirname "$0")/.."
exec make "$target"
