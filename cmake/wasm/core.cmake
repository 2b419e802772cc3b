# core.cmake: the wasm build (the wasm preset): the core's sources as they are,
# linked into zt_core.wasm, a WASI module without a main function that exports
# the C interface and the allocator a host uses to pass its arguments. The host
# calls _initialize once (it runs the constructors), then the functions.

# Neither threads nor exceptions exist in this target; the core needs neither.
add_compile_options(-fno-exceptions)
configure_file(cmake/zt_core_version.h.in ${PROJECT_BINARY_DIR}/include/zt/zt_core_version.h @ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/dependencies.cmake)
include(cmake/ZtOptions.cmake)
add_subdirectory(src)

# The exports are the C interface's functions, read from the shared library's
# symbol list so that both always name the same functions.
file(READ ${PROJECT_SOURCE_DIR}/src/ffi/zt_core.map zt_symbol_map)
string(REGEX MATCHALL "zt_core_[a-z_]+" zt_exported_functions "${zt_symbol_map}")
list(REMOVE_DUPLICATES zt_exported_functions)
set(zt_export_flags)
foreach(function IN LISTS zt_exported_functions ITEMS malloc free)
  list(APPEND zt_export_flags -Wl,--export=${function})
endforeach()

add_executable(zt_core_wasm ${CMAKE_CURRENT_LIST_DIR}/runtime_subset.c)
target_link_libraries(zt_core_wasm PRIVATE zt_ffi_objects)
# The decoders' nesting limit (127 levels) needs more than WASI's default 64 KiB
# of stack. Debug information and function names are left out of the module
# people download (a third of its size).
target_link_options(zt_core_wasm PRIVATE -mexec-model=reactor ${zt_export_flags}
  -Wl,-z,stack-size=1048576 -Wl,--strip-all)
set_target_properties(zt_core_wasm PROPERTIES OUTPUT_NAME zt_core SUFFIX .wasm
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/ffi/zt_core.map)

# The JavaScript package, assembled in js-package/: js/ with the module beside it
# and the project's version. `npm pack` there makes the installable tarball.
set(zt_js_package ${CMAKE_BINARY_DIR}/js-package)
file(READ ${PROJECT_SOURCE_DIR}/js/package.json zt_package_json)
string(JSON zt_package_json SET "${zt_package_json}" version "\"${PROJECT_VERSION}\"")
file(WRITE ${zt_js_package}/package.json "${zt_package_json}\n")
set(zt_js_files zt_core.js zt_core.d.ts README.md)
set(zt_js_outputs ${zt_js_package}/zt_core.wasm)
foreach(file IN LISTS zt_js_files)
  add_custom_command(OUTPUT ${zt_js_package}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/js/${file} ${zt_js_package}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/js/${file})
  list(APPEND zt_js_outputs ${zt_js_package}/${file})
endforeach()
add_custom_command(OUTPUT ${zt_js_package}/zt_core.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zt_core_wasm> ${zt_js_package}/zt_core.wasm
  DEPENDS zt_core_wasm)
add_custom_target(zt_js_package ALL DEPENDS ${zt_js_outputs})

# The driver tests/js/equivalence_test.py runs natively and here, as a WASI
# program, to compare the two builds case by case.
add_executable(zt_equivalence_driver ${PROJECT_SOURCE_DIR}/tests/js/equivalence_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_subset.c)
target_link_libraries(zt_equivalence_driver PRIVATE zt_options zt_json zt_gdp_loader)
target_link_options(zt_equivalence_driver PRIVATE -Wl,-z,stack-size=1048576)
set_target_properties(zt_equivalence_driver PROPERTIES SUFFIX .wasm
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/unit_tests.cmake)
