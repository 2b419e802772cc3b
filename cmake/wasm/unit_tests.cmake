# unit_tests.cmake: the library's unit tests (tests/unit) as WASI programs in
# unit-tests/, which tests/js runs under Node's WASI. GoogleTest is compiled from
# the sources Debian's libgtest-dev ships, without threads, exceptions or death
# tests. A test whose sources start threads or read files through file streams
# (the wasm C++ library has neither) is left out; CMake names each one.

set(gtest_dir /usr/src/googletest/googletest)
set(zt_wasm_gtest_definitions GTEST_HAS_PTHREAD=0 GTEST_HAS_EXCEPTIONS=0 GTEST_HAS_DEATH_TEST=0
  GTEST_HAS_STREAM_REDIRECTION=0 GTEST_HAS_POSIX_RE=0 GTEST_HAS_FILE_SYSTEM=1)
add_library(zt_wasm_gtest STATIC EXCLUDE_FROM_ALL ${gtest_dir}/src/gtest-all.cc
  ${gtest_dir}/src/gtest_main.cc)
target_compile_options(zt_wasm_gtest PRIVATE ${zt_wasm_dependency_flags})
target_compile_definitions(zt_wasm_gtest PUBLIC ${zt_wasm_gtest_definitions})
target_include_directories(zt_wasm_gtest SYSTEM PUBLIC ${gtest_dir}/include PRIVATE ${gtest_dir})
add_library(GTest::gtest_main ALIAS zt_wasm_gtest)

add_custom_target(zt_wasm_unit_tests ALL)

# zt_add_test, as tests/unit calls it: here a WASI program. The tests find the
# generated fixtures under /fixtures, the folder the runner maps there.
function(zt_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(reason "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${source} text)
    if(text MATCHES "std::thread")
      set(reason "it starts threads")
    elseif(text MATCHES "fstream")
      set(reason "it reads files through file streams")
    endif()
  endforeach()
  if(zt_test_bet_rows IN_LIST ARG_LIBS OR "zt_test_bet_rows" IN_LIST ARG_LIBS)
    set(reason "it reads the fixtures through file streams")
  endif()
  # A test left out is still defined, for what tests/unit adds to it, but never built.
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/wasm/runtime_subset.c)
  target_link_libraries(${name} PRIVATE zt_options ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZT_FIXTURES_DIR="/fixtures")
  target_link_options(${name} PRIVATE -Wl,-z,stack-size=1048576)
  set_target_properties(${name} PROPERTIES SUFFIX .wasm
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unit-tests)
  if(reason)
    message(STATUS "wasm unit tests: ${name} left out, ${reason}")
  else()
    add_dependencies(zt_wasm_unit_tests ${name})
  endif()
endfunction()

# tests/unit registers its own extra test programs with CTest natively; here
# tests/js runs the programs, so the registration does nothing.
function(gtest_discover_tests)
endfunction()

# The fixture generators are the native build's; here their targets are empty.
add_custom_target(zt_bet_fixtures)
add_custom_target(zt_package_fixtures)
add_subdirectory(tests/support EXCLUDE_FROM_ALL)
add_subdirectory(tests/unit EXCLUDE_FROM_ALL)
