include(GoogleTest)

set(VEYRUN_TEST_TOOLS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/tools" CACHE INTERNAL "")

# veyrun_add_gtest(<target> SOURCES ... LIBS ... LABEL <area> [WRAPPER xvfb|keyring])
# One label per target: discovered tests cannot carry a list in their properties.
# One GoogleTest executable per library; every test runs as its own CTest case
# with the offscreen Qt platform (a real X server and GL under Xvfb for WRAPPER xvfb). WRAPPER runs the binary (and its discovery)
# under Xvfb or inside a private D-Bus session with an unlocked keyring.
function(veyrun_add_gtest target)
  cmake_parse_arguments(ARG "" "WRAPPER;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock)
  veyrun_set_warnings(${target})
  set(platform "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  if(ARG_WRAPPER STREQUAL "xvfb")
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "xvfb-run;-a")
    set(platform "QT_QPA_PLATFORM=xcb")
  elseif(ARG_WRAPPER STREQUAL "keyring")
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "${VEYRUN_TEST_TOOLS_DIR}/with-keyring")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${ARG_LABEL}"
      ENVIRONMENT "${platform}"
      TIMEOUT 120)
endfunction()
