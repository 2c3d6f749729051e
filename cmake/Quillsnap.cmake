# Shared helpers for the project's CMake files.

# qs_runtime_library(<target> <NAME>): a shared library loaded at run time by the
# program under a Windows library name. LoadLibrary("NAME.DLL") looks for
# "NAME.so" in the program folder first.
function(qs_runtime_library target name)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# qs_add_test(<name> SOURCES ... LIBS ... [ENV NAME=VALUE]): one GoogleTest
# executable, its cases registered with CTest one by one, run on the offscreen
# platform and with the one extra environment variable ENV names. (Test
# properties pass through gtest_discover_tests unquoted, so a value holding a
# list would be split: each property carries a single element.) Each case may
# take at most 300 s, so that a modal dialog a test fails to close ends as a
# failure, not as a run that never finishes.
find_package(GTest QUIET)
include(GoogleTest)
function(qs_add_test name)
  cmake_parse_arguments(T "" "ENV" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(extra "")
  if(T_ENV)
    string(FIND "${T_ENV}" "=" equals)
    if(equals LESS 1)
      message(FATAL_ERROR "qs_add_test(${name}): ENV takes NAME=VALUE, not '${T_ENV}'")
    endif()
    string(SUBSTRING "${T_ENV}" 0 ${equals} variable)
    math(EXPR from "${equals} + 1")
    string(SUBSTRING "${T_ENV}" ${from} -1 value)
    set(extra ENVIRONMENT_MODIFICATION "${variable}=set:${value}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${extra})
endfunction()

# qs_embed_version(<target>): embeds the project's version in a fixed-file-info
# record, which GetFileVersion reads back from the program file.
function(qs_embed_version target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  math(EXPR ms "(${PROJECT_VERSION_MAJOR} << 16) | ${PROJECT_VERSION_MINOR}")
  math(EXPR ls "(${PROJECT_VERSION_PATCH} << 16) | ${PROJECT_VERSION_TWEAK}")
  file(WRITE ${out}.in "// Generated: the program file's version record.\n#include \"FileVersion.h\"\nextern const VS_FIXEDFILEINFO qs_version_record;\n__attribute__((used)) const VS_FIXEDFILEINFO qs_version_record = {\n  kFixedFileInfoSignature, 0x00010000u, ${ms}u, ${ls}u, ${ms}u, ${ls}u, 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u};\n")
  configure_file(${out}.in ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
