# What keeps a cold build cheap on a small machine. Each setting was kept
# because scripts/measure-build showed it pays.

# Unity batches: several sources of a target compile as one, so the heavy Qt,
# PCL and GoogleTest headers are parsed once per batch. VEYRUN_UNITY=OFF
# compiles every file alone, for readable errors when a batch breaks.
option(VEYRUN_UNITY "Compile sources in unity batches" ON)
if(VEYRUN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# A faster linker where one is installed: mold, else lld, else the default.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=mold" VEYRUN_HAVE_MOLD)
if(VEYRUN_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
else()
  check_linker_flag(CXX "-fuse-ld=lld" VEYRUN_HAVE_LLD)
  if(VEYRUN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Debug information is line tables only (-g1, set by every preset): enough for a
# stack trace, a sanitizer report and stepping by line. Full -g made the build
# tree 13 GB, nearly all of it the libraries' type information copied into each
# test executable, and cost an eighth more compile time; a debugging session
# that needs variables configures with CMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g".
# Test code compiles at -O0, a quarter less compile time than -O1: what a test
# runs is mostly the libraries' code, which keeps -O2. Code whose speed is
# measured, benchmarks and fuzz targets, keeps -O1. Tests compile in unity
# batches too (so file-local helpers of one test target need names of their
# own) and share one precompiled header of GoogleTest and, for Qt tests, QtCore.
option(VEYRUN_TEST_UNITY "Compile test sources in unity batches too" ON)
option(VEYRUN_TEST_PCH "Precompiled headers for test executables" ON)
set(VEYRUN_TEST_FLAGS "-O0;-g1" CACHE STRING "Extra compile flags of test code")
set(VEYRUN_MEASURED_FLAGS "-O1;-g1" CACHE STRING "Extra compile flags of benchmark and fuzz code")

# veyrun_test_code([MEASURED]): called at the top of a tests, benchmark (MEASURED) or fuzz
# (MEASURED) folder.
function(veyrun_test_code)
  cmake_parse_arguments(ARG "MEASURED" "" "" ${ARGN})
  veyrun_scale_test_timeouts()
  if(CMAKE_BUILD_TYPE MATCHES "RelWithDebInfo|Debug")
    if(ARG_MEASURED)
      add_compile_options(${VEYRUN_MEASURED_FLAGS})
    else()
      add_compile_options(${VEYRUN_TEST_FLAGS})
    endif()
  endif()
  # Some libraries the tests link bring -pthread (or only the -D_REENTRANT it
  # defines) and -fPIC (Qt, PCL), and some don't; with both everywhere, one
  # shared precompiled header fits all test code (clang records -pthread in it).
  add_compile_options(-pthread)
  add_compile_options(-fPIC)
  # Unity batches include their sources by absolute path, so GoogleTest's
  # __FILE__ would differ from clone to clone and no clone would hit another's
  # cache: file names in batched test code are taken relative to the source
  # root. A test target that needs absolute names turns UNITY_BUILD off.
  add_compile_options(
    "$<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=>")
  if(NOT VEYRUN_TEST_UNITY)
    set(CMAKE_UNITY_BUILD OFF PARENT_SCOPE)
  endif()
endfunction()

# veyrun_test_pch(<target> [QT] [NO_KEYWORDS]): the headers nearly every test of the target
# includes. The header is compiled once for the whole build, in a holder
# target, and every test target of the same kind reuses it: compiling it per
# target cost a quarter of a cold build. Test folders share their flags
# (veyrun_test_code), which is what a reused header needs; CMake's
# -Winvalid-pch makes a header GCC had to set aside a build error (with
# VEYRUN_WERROR) instead of a silent slowdown.
function(veyrun_test_pch target)
  if(NOT VEYRUN_TEST_PCH)
    return()
  endif()
  set(headers <gtest/gtest.h> <gmock/gmock.h>)
  set(libs GTest::gmock)
  set(holder veyrun_test_pch_gtest)
  if("QT" IN_LIST ARGN)
    list(APPEND headers <QtCore/QtCore>)
    list(APPEND libs Qt6::Core)
    set(holder veyrun_test_pch_qt)
  endif()
  # The relay's code is built without Qt's keywords (GStreamer uses them as names).
  set(definitions "")
  if("NO_KEYWORDS" IN_LIST ARGN)
    set(definitions QT_NO_KEYWORDS)
    string(APPEND holder _no_keywords)
  endif()
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/${holder}.cpp)
    # An executable, like the tests, so the code-model flags (-fPIE) agree.
    file(CONFIGURE OUTPUT ${source}
      CONTENT "// Holds the shared precompiled header of the tests.\nint main() { return 0; }\n")
    add_executable(${holder} ${source})
    target_link_libraries(${holder} PRIVATE ${libs})
    target_compile_definitions(${holder} PRIVATE ${definitions})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    veyrun_set_warnings(${holder})
    target_precompile_headers(${holder} PRIVATE ${headers})
    # With ccache, the header gets its sum beside it (cmake/pch-sum) in the same build step.
    if(CMAKE_CXX_COMPILER_LAUNCHER)
      set_target_properties(${holder} PROPERTIES CXX_COMPILER_LAUNCHER
        "${PROJECT_SOURCE_DIR}/cmake/pch-sum;${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
