include(GoogleTest)

set(VEYRUN_TEST_TOOLS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/tools" CACHE INTERNAL "")

# The suite's time factor (tests/support/TimeFactor.h: VEYRUN_TEST_TIME_FACTOR, at least 1)
# stretches CTest's own limits too; they are fixed when the build is configured, the waits in
# the tests read it when they run. veyrun_test_seconds(<var> <seconds>): the scaled limit.
set(veyrun_time_percent 100)
if("$ENV{VEYRUN_TEST_TIME_FACTOR}" MATCHES "^([0-9]+)(\\.([0-9]?[0-9]?)[0-9]*)?$")
  set(veyrun_fraction "${CMAKE_MATCH_3}00")
  string(SUBSTRING "${veyrun_fraction}" 0 2 veyrun_fraction)
  math(EXPR veyrun_percent "${CMAKE_MATCH_1} * 100 + 1${veyrun_fraction} - 100")
  if(veyrun_percent GREATER 100)
    set(veyrun_time_percent ${veyrun_percent})
  endif()
endif()
function(veyrun_test_seconds var seconds)
  math(EXPR scaled "(${seconds} * ${veyrun_time_percent} + 99) / 100")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()
# The limits of a discovered GoogleTest case and of its discovery.
veyrun_test_seconds(VEYRUN_GTEST_TIMEOUT 120)
veyrun_test_seconds(VEYRUN_DISCOVERY_TIMEOUT 60)

# veyrun_scale_test_timeouts(): at the end of the calling folder, every test added there with
# a TIMEOUT gets the scaled limit. Test folders (veyrun_test_code) and fuzz folders call it.
function(veyrun_scale_test_timeouts)
  get_property(deferred DIRECTORY PROPERTY veyrun_timeouts_scaled)
  if(deferred OR veyrun_time_percent EQUAL 100)
    return()
  endif()
  set_property(DIRECTORY PROPERTY veyrun_timeouts_scaled ON)
  cmake_language(DEFER CALL veyrun_scale_folder_timeouts)
endfunction()
function(veyrun_scale_folder_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_property(limit TEST "${test}" PROPERTY TIMEOUT)
    if(limit)
      veyrun_test_seconds(limit ${limit})
      set_property(TEST "${test}" PROPERTY TIMEOUT ${limit})
    endif()
  endforeach()
endfunction()

# veyrun_add_gtest(<target> SOURCES ... LIBS ... LABEL <area> [<label>...] [WRAPPER xvfb|keyring])
# Every test of the target carries the labels (e.g. its area and `parsers`).
# One GoogleTest executable per library; every test runs as its own CTest case
# with the offscreen Qt platform (a real X server and GL under Xvfb for WRAPPER xvfb). WRAPPER runs the binary (and its discovery)
# under Xvfb or inside a private D-Bus session with an unlocked keyring.
# parser_tests builds every target labelled `parsers`: with the fuzz targets, what the sanitize
# build preset builds in the fuzz build (ASan and UBSan).
add_custom_target(parser_tests)
function(veyrun_add_gtest target)
  cmake_parse_arguments(ARG "" "WRAPPER" "SOURCES;LIBS;LABEL" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if("parsers" IN_LIST ARG_LABEL)
    add_dependencies(parser_tests ${target})
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock veyrun_build_path)
  veyrun_set_warnings(${target})
  # Qt tests link one of the app's, relay's or emulator's Qt libraries.
  set(qt "")
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^streamhop_")
      set(qt QT NO_KEYWORDS)
      break()
    elseif(lib MATCHES "^(veyrun_|scanner_emulator|Qt6::)")
      set(qt QT)
    endif()
  endforeach()
  veyrun_test_pch(${target} ${qt})
  set(platform "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  if(ARG_WRAPPER STREQUAL "xvfb")
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VEYRUN_TEST_TOOLS_DIR}/with-xvfb")
    set(platform "QT_QPA_PLATFORM=xcb")
  elseif(ARG_WRAPPER STREQUAL "keyring")
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "${VEYRUN_TEST_TOOLS_DIR}/with-keyring")
  endif()
  list(GET ARG_LABEL 0 area)
  # For veyrun_lifetime_rows, which adds to this list.
  set_target_properties(${target} PROPERTIES VEYRUN_TEST_LABELS "${ARG_LABEL}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${VEYRUN_DISCOVERY_TIMEOUT}
    PROPERTIES TIMEOUT ${VEYRUN_GTEST_TIMEOUT})
  veyrun_discovered_test_lists(${target}
    LABELS ${ARG_LABEL}
    ENVIRONMENT ${platform} ${VEYRUN_QML_TEST_ENVIRONMENT})
endfunction()

# veyrun_discovered_test_lists(<target> LABELS ... ENVIRONMENT ...): the full lists on every
# test the discovery of <target> named. Discovery writes each property value unquoted, so a
# list would fall apart there (an environment would keep its first entry only); a file run
# after discovery sets them instead.
function(veyrun_discovered_test_lists target)
  cmake_parse_arguments(ARG "" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(lists_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_lists.cmake")
  file(WRITE "${lists_file}"
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES\n"
    "    LABELS [==[${ARG_LABELS}]==]\n"
    "    ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${lists_file}")
endfunction()

# veyrun_lifetime_rows(<target> <regex>...): the tests of the target whose names match one of
# the regexes (the rows where a screen goes while its answer is out) carry the label
# `lifetimes` as well, which the sanitize test preset runs, and lifetime_tests, which the
# sanitize build preset builds, builds the target. A ctest file cannot read a test's
# properties, so the full list is written: the target's own labels and this one. There, ASan
# looks for touches of freed memory only: at the end of such a process the run-long services
# still have requests out, and Qt keeps its raster caches, which LeakSanitizer would report;
# the rows check the release of the screens' own frames themselves.
add_custom_target(lifetime_tests)
function(veyrun_lifetime_rows target)
  add_dependencies(lifetime_tests ${target})
  get_target_property(labels ${target} VEYRUN_TEST_LABELS)
  list(APPEND labels lifetimes)
  list(JOIN ARGN "|" regex)
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_lifetime_rows.cmake")
  file(WRITE "${labels_file}"
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  if(test MATCHES \"${regex}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\"\n"
    "      ENVIRONMENT_MODIFICATION \"ASAN_OPTIONS=string_append::detect_leaks=0\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# The headers of tests/support every test may include: BuildPath.h, TimeFactor.h.
add_library(veyrun_build_path INTERFACE)
target_include_directories(veyrun_build_path INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../tests/support")

# veyrun_test_paths(<target> <NAME> <path> [<NAME> <path>]...)
# Defines each NAME as the path (a file, folder or $<TARGET_FILE:...>) for code
# that includes "BuildPath.h". The compiled text holds the path relative to the
# test executable, never the clone's own folder, so the compiler cache serves
# every clone alike.
function(veyrun_test_paths target)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name value)
    target_compile_definitions(${target} PRIVATE
      "${name}=veyrun_test::besideTest(\"$<PATH:RELATIVE_PATH,${value},$<TARGET_FILE_DIR:${target}>>\")")
  endwhile()
  target_link_libraries(${target} PRIVATE veyrun_build_path)
endfunction()

# Fuzz targets of the parsers of outside bytes. With VEYRUN_FUZZ (clang and libFuzzer) each
# is a fuzzer; otherwise it is built with a driver that replays its corpus. Either way the
# corpus replay, regressions/ included, is a test that fails on a crash, a sanitizer report or
# an input slower than a second.
option(VEYRUN_FUZZ "Build the fuzz targets with libFuzzer" OFF)
set(VEYRUN_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/../tests/support/FuzzReplayMain.cpp"
  CACHE INTERNAL "")
if(VEYRUN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEYRUN_FUZZ needs clang (the fuzz preset): libFuzzer is clang's")
  endif()
  # The libraries a target links carry libFuzzer's coverage hooks and the sanitizers; only
  # the fuzz targets themselves link libFuzzer and its main, so the parsers' tests built here
  # run under the same ASan and UBSan (the sanitize presets). An undefined-behaviour report
  # ends a run like an address report does; null checks recover, for Qt's report that
  # tests/support/ubsan.supp suppresses, and scripts/fuzz and the test preset halt on any other.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fsanitize-recover=null -fno-omit-frame-pointer)
  # clang 14 cannot emit UBSan's function-type prologue for a coroutine split into parts
  # ("Cannot represent a difference across sections"), so that one check stays off.
  add_compile_options(-fno-sanitize=function)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
  # GCC 12's <source_location> is empty for clang 14; a header of ours stands in front of it.
  include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/clang14")
endif()
# Every fuzz target, for the fuzz build preset.
add_custom_target(fuzz_targets)

# veyrun_add_fuzz_target(<name> MAX_LEN <bytes> SOURCES ... LIBS ...): the corpus is
# corpus/<name> beside it, with its regressions/ folder. MAX_LEN is the longest input the
# fuzzer makes (libFuzzer stays at 4 KiB without one): past the cap of the reader that feeds
# the parser, or large enough for depth and count faults to show. It goes to
# <name>.options beside the program, which scripts/fuzz reads; no seed may be longer.
function(veyrun_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_MAX_LEN MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "fuzz target ${name}: MAX_LEN <bytes> is required")
  endif()
  veyrun_scale_test_timeouts()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # Few sources, some of them product files compiled alone: no unity batches.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  veyrun_set_warnings(${name})
  add_dependencies(fuzz_targets ${name})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  # libFuzzer cuts a longer seed to MAX_LEN when it fuzzes: such a seed would lose its point.
  file(GLOB_RECURSE seeds LIST_DIRECTORIES false ${corpus}/*)
  foreach(seed IN LISTS seeds)
    file(SIZE ${seed} seed_bytes)
    if(seed_bytes GREATER ARG_MAX_LEN)
      message(FATAL_ERROR "fuzz target ${name}: ${seed} is longer than MAX_LEN ${ARG_MAX_LEN}")
    endif()
  endforeach()
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${name}>/${name}.options
    CONTENT "[libfuzzer]\nmax_len = ${ARG_MAX_LEN}\n")
  if(VEYRUN_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # libFuzzer reads corpus folders with their subfolders; -runs=0 runs each input once.
    veyrun_test_seconds(input_limit 1)
    add_test(NAME ${name}_corpus
      COMMAND ${name} -runs=0 -timeout=${input_limit} -rss_limit_mb=2048 ${corpus})
  else()
    target_sources(${name} PRIVATE ${VEYRUN_FUZZ_REPLAY_MAIN})
    add_test(NAME ${name}_corpus COMMAND ${name} ${corpus})
  endif()
  set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
