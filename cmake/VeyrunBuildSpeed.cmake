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

# Test code: line tables are enough to read a failing test's stack, and -O1
# keeps most of the speed for a third less compile time; full debug information
# and -O2 stay with the deliverables. Tests compile file by file (their many
# file-local fixtures would clash in batches) but share a precompiled header of
# GoogleTest and, for Qt tests, QtCore.
option(VEYRUN_TEST_PCH "Precompiled headers for test executables" ON)
set(VEYRUN_TEST_FLAGS "-O1;-g1" CACHE STRING "Extra compile flags of test and benchmark code")

# veyrun_test_code(): called at the top of a tests or benchmark folder.
function(veyrun_test_code)
  if(CMAKE_BUILD_TYPE MATCHES "RelWithDebInfo|Debug")
    add_compile_options(${VEYRUN_TEST_FLAGS})
  endif()
  set(CMAKE_UNITY_BUILD OFF PARENT_SCOPE)
endfunction()

# veyrun_test_pch(<target> [QT]): the headers nearly every test of the target
# includes, compiled once for the target.
function(veyrun_test_pch target)
  if(NOT VEYRUN_TEST_PCH)
    return()
  endif()
  set(headers <gtest/gtest.h> <gmock/gmock.h>)
  if("QT" IN_LIST ARGN)
    list(APPEND headers <QtCore/QtCore>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
