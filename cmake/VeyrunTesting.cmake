include(GoogleTest)

set(VEYRUN_TEST_TOOLS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/tools" CACHE INTERNAL "")

# veyrun_add_gtest(<target> SOURCES ... LIBS ... LABELS ... [WRAPPER xvfb|keyring])
# One GoogleTest executable per library; every test runs as its own CTest case
# with the offscreen Qt platform. WRAPPER runs the binary (and its discovery)
# under Xvfb or inside a private D-Bus session with an unlocked keyring.
function(veyrun_add_gtest target)
  cmake_parse_arguments(ARG "" "WRAPPER" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock)
  veyrun_set_warnings(${target})
  if(ARG_WRAPPER STREQUAL "xvfb")
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "xvfb-run;-a")
  elseif(ARG_WRAPPER STREQUAL "keyring")
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "${VEYRUN_TEST_TOOLS_DIR}/with-keyring")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${ARG_LABELS}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
      TIMEOUT 120)
endfunction()
