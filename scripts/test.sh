#!/usr/bin/env bash
# Runs every test: installs missing Debian packages, configures and builds the
# given preset (release by default), then runs the whole suite through CTest.
#   scripts/test.sh            # release build
#   scripts/test.sh asan       # the same under address and undefined-behaviour sanitizers
# The release run also builds the wasm preset first (zt_core.wasm and the
# JavaScript package, which the release suite tests); it is the same module
# whatever the native build, so the sanitizer runs leave it out.
set -euo pipefail
preset=${1:-release}
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "$preset" = release ]; then
  cmake --preset wasm
  cmake --build --preset wasm --parallel "$(nproc)"
fi
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
