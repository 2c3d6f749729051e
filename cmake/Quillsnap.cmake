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

# qs_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, its cases
# registered with CTest one by one.
find_package(GTest QUIET)
include(GoogleTest)
function(qs_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()
