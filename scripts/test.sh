#!/usr/bin/env bash
# Runs every test: installs missing Debian packages, configures and builds the
# given preset (release by default), then runs the whole suite through CTest.
#   scripts/test.sh            # release build
#   scripts/test.sh asan       # the same under address and undefined-behaviour sanitizers
# Every run builds the wasm preset first: zt_core.wasm is inlined into the
# verifier page that every native build makes (and embeds in zt-verify), and
# the release suite tests the JavaScript package. The module is the same whatever
# the native build, so after the first run this is an up-to-date check.
set -euo pipefail
preset=${1:-release}
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset wasm
cmake --build --preset wasm --parallel "$(nproc)"
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
