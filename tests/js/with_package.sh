#!/bin/sh
# with_package.sh COMMAND...: runs COMMAND when the JavaScript package has been
# built into $ZT_JS_PACKAGE (the wasm preset's js-package/), else reports the
# test skipped (exit 77).
if [ ! -f "$ZT_JS_PACKAGE/zt_core.wasm" ]; then
  echo "skipped: no JavaScript package in $ZT_JS_PACKAGE;" \
       "build it with: cmake --preset wasm && cmake --build --preset wasm"
  exit 77
fi
exec "$@"
