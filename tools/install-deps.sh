#!/bin/sh
# Installs everything the game, its tests, benchmarks and fuzzers need on Debian 12.
set -e
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
# Each step says what it does before it starts: on a fresh machine they take
# minutes, and even with everything installed some 20 seconds of silence.
echo "== installing the dependencies (tools/install-deps.sh)"
echo "   updating apt's package lists (apt-get update)"
$SUDO apt-get update -qq
echo "   installing the packages that are missing (apt-get install; minutes on a"
echo "   fresh machine, seconds when all are there)"
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    clang libclang-rt-14-dev lld \
    libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgl1 xvfb xauth xfonts-base \
    libx11-dev libxcb1-dev twm xdotool \
    libopenal-dev libopenal1 \
    libpugixml-dev liblua5.1-0-dev lua5.1 \
    libpng-dev zlib1g-dev libminizip-dev zip unzip \
    libogg-dev libvorbis-dev libtheora-dev vorbis-tools ffmpeg libxml2-utils \
    libutfcpp-dev \
    libfreetype-dev fonts-dejavu-core \
    libgtest-dev libgmock-dev libbenchmark-dev \
    imagemagick netpbm libxml2-utils \
    locales tzdata love \
    >/dev/null
# A decimal-comma locale for the tests that check number reading and writing
# does not follow the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "   making the de_DE.UTF-8 locale (localedef)"
    $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8" >&2
fi
