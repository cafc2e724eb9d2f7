#!/usr/bin/env bash
# Installs what the build, the tool and the tests need on Debian 12.
#   install-deps.sh          build and run the tool, and build the Debian package
#   install-deps.sh --test   also what the tests need: Xvfb, xdotool, a window capture, Ardour,
#                            Qtractor, the LV2 host tools and library, mmdebstrap (a clean
#                            Debian 12 root for the package's install test)
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

build="cmake ninja-build g++ pkg-config libx11-dev libcairo2-dev fonts-liberation libsndfile1-dev libfftw3-dev lv2-dev dpkg-dev"
tests="libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils imagemagick ardour qtractor jackd2 sox python3 lilv-utils liblilv-dev mmdebstrap"

pkgs=$build
[ "${1:-}" = "--test" ] && pkgs="$build $tests"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
# No recommends: Ardour's Dummy backend needs no sound server or audio stack.
$sudo apt-get install -y -q --no-install-recommends $pkgs
