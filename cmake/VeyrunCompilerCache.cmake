# ccache, set up so that another clone of the repository in another folder (as CI
# makes right after a change) hits the objects this one compiled. Without ccache
# the build runs as before, only slower.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths under the source root become relative to the build folder, on the
  # command line the compiler gets as well as in the hash, and the working
  # folder is not hashed: two clones produce the same keys and the same
  # objects. (An object taken from the cache names the folder it was first
  # compiled in as its compilation folder.) The build's own settings win over
  # the user's ccache configuration.
  set(veyrun_ccache_env
    "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
    "CCACHE_NOHASHDIR=1"
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    "CCACHE_COMPILERCHECK=content"
    # An object built on a precompiled header is keyed by the header's sum (cmake/pch-sum),
    # not by its bytes, which differ from one compile of the same header to the next.
    "CCACHE_PCH_EXTSUM=1")
  # One configuration of the suite fills most of ccache's default 5 GB, so a few
  # builds side by side evicted each other's objects before the next clone came.
  # A larger limit the user already chose is kept.
  execute_process(COMMAND "${CCACHE_PROGRAM}" --get-config max_size
    OUTPUT_VARIABLE veyrun_ccache_max OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(veyrun_ccache_max MATCHES "^([0-9.]+) *([KMGT]?)i?B?$")
    set(size "${CMAKE_MATCH_1}")
    set(unit "${CMAKE_MATCH_2}")
    if(NOT unit STREQUAL "T" AND (NOT unit STREQUAL "G" OR size LESS 20))
      list(APPEND veyrun_ccache_env "CCACHE_MAXSIZE=20G")
    endif()
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER /usr/bin/env ${veyrun_ccache_env} "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER /usr/bin/env ${veyrun_ccache_env} "${CCACHE_PROGRAM}")
endif()

# rcc writes each file's modification time into the compiled resource; a clone has its own
# checkout and build times, so every resource object missed the cache. A fixed time (rcc's own
# override, read from the environment) makes the output the same in every clone; nothing reads
# the time of a file in the resources.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${CMAKE_COMMAND} -E env QT_RCC_SOURCE_DATE_OVERRIDE=1")

# Qt's test library hands every test target its absolute source and build
# folders as definitions (for QFINDTESTDATA, which no test uses); they would
# make each test object differ from clone to clone.
function(veyrun_drop_qt_testcase_dirs)
  foreach(qt_target Qt6::Test Qt6::QuickTest)
    if(NOT TARGET ${qt_target})
      continue()
    endif()
    get_target_property(definitions ${qt_target} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
      list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
      set_target_properties(${qt_target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
    endif()
  endforeach()
endfunction()
