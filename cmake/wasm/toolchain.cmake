# toolchain.cmake: Debian's clang 19 for wasm32-wasi, with its wasm libc++ and
# wasi-libc as the sysroot (the wasm presets use it).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(triple wasm32-wasi)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# wasi-libc's headers and libraries are in /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, which clang finds with /usr as the sysroot.
set(CMAKE_SYSROOT /usr)

# Nothing of the build machine's own libraries may be found.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH ${CMAKE_BINARY_DIR}/wasm-find-root)

set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(ZT_WASM ON)
