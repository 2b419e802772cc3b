# Copies the WebAssembly verifier (zt_core.wasm, built by the wasm preset) to where
# the page build reads it, or stops the build saying how to make it. Run as a
# script on every build, so a rebuilt module reaches the page:
#   cmake -DMODULE=build/wasm/zt_core.wasm -DCOPY=web/zt_core.wasm -P copy_wasm_module.cmake
# The copy changes only when the module does, so an unchanged module rebuilds nothing.
if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "The verifier page runs the WebAssembly build of the library, and "
    "${MODULE} is missing. Build it first from the source folder with\n"
    "  scripts/install-deps.sh && cmake --preset wasm && cmake --build --preset wasm\n"
    "(scripts/test.sh does this), or point ZT_WASM_MODULE at a built zt_core.wasm.")
endif()
file(COPY_FILE "${MODULE}" "${COPY}" ONLY_IF_DIFFERENT)
