# The app's QML modules: one per feature folder, its URI the folder's path below veyrun/
# (`ui/home` is `ui.home`), so each file keeps the resource path it always had
# (qrc:/ui/home/HomePage.qml) and the routes, the tests' source roots and the resources agree.
# The app adds the resource root to its import path; the tests find the qmldirs below
# VEYRUN_QML_DIR, which prefer the copies in the resources they link.
set(VEYRUN_QML_DIR "${CMAKE_BINARY_DIR}/qml" CACHE INTERNAL "")

# veyrun_add_qml_module(<target> URI <uri> [TYPES] [LINT_PENDING] [QML_FILES ...]
#                       [RESOURCES ...] [DEPENDENCIES <uri>...])
# Adds the module to the existing static library <target>, in the folder <uri> names.
# A module of QML files alone needs no plug-in: its qmldir names every file. TYPES: the
# library's classes marked QML_ELEMENT are the module's too; then every binary linking the
# library imports the module's static plug-in, which keeps the types' registration in.
# LINT_PENDING: the module still has qmllint warnings; its lint test is there, disabled.
# DEPENDENCIES: the modules whose C++ types the module's own types name (a property's or a
# return value's type), so that the tools reading its qmldir find them.
function(veyrun_add_qml_module target)
  cmake_parse_arguments(ARG "TYPES;LINT_PENDING" "URI" "QML_FILES;RESOURCES;DEPENDENCIES"
    ${ARGN})
  string(REPLACE "." "/" uri_path "${ARG_URI}")
  string(MAKE_C_IDENTIFIER "${ARG_URI}" uri_id)
  set(plugin NO_PLUGIN)
  if(ARG_TYPES)
    set(plugin PLUGIN_TARGET ${target}plugin CLASS_NAME ${uri_id}Plugin)
  endif()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    ${plugin}
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY "${VEYRUN_QML_DIR}/${uri_path}"
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES ${ARG_DEPENDENCIES}
    OUTPUT_TARGETS output_targets)
  # The byte code and resources reach the binaries as the objects of these targets, one per
  # source: a unity batch would leave the objects they name unbuilt.
  foreach(output IN LISTS output_targets)
    get_target_property(type ${output} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      set_target_properties(${output} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  # As for the app's own module: the byte code is the same in every clone, the C++ of the
  # bindings is not (see veyrun/CMakeLists.txt).
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  if(ARG_TYPES)
    set_target_properties(${target}plugin PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    # What qt_import_qml_plugins writes into an executable of a static Qt, as an object every
    # binary linking the library takes.
    set(import_cpp "${CMAKE_CURRENT_BINARY_DIR}/${target}_qml_import.cpp")
    file(CONFIGURE OUTPUT "${import_cpp}" CONTENT
      "#include <QtQml/qqmlextensionplugin.h>\nQ_IMPORT_QML_PLUGIN(${uri_id}Plugin)\n")
    add_library(${target}_qml_import OBJECT "${import_cpp}")
    # Its one object is named by path where other folders link it, so no unity batch.
    set_target_properties(${target}_qml_import PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
    target_link_libraries(${target}_qml_import PRIVATE Qt6::Qml)
    target_link_libraries(${target} INTERFACE
      "$<TARGET_OBJECTS:${target}_qml_import>" ${target}plugin)
  endif()
  set(pending "")
  if(ARG_LINT_PENDING)
    set(pending LINT_PENDING)
  endif()
  veyrun_qml_lint(${target} URI ${ARG_URI} QML_FILES ${ARG_QML_FILES} ${pending})
endfunction()

# veyrun_qml_test_imports(): at the end of the calling folder, every test added there finds
# the app's modules; GoogleTest cases get the same through veyrun_add_gtest.
# No disk cache of compiled QML: the tests share one application name, so every binary of every
# clone shares one cache folder, keyed by URL, and one qrc: path holds different sources in
# different builds. A unit compiled from another build's source was taken by its URL and refused
# only after its imports were read, which Qt 6.4's type loader does not survive.
set(VEYRUN_QML_TEST_ENVIRONMENT "QML_IMPORT_PATH=${VEYRUN_QML_DIR};QML_DISABLE_DISK_CACHE=1"
  CACHE INTERNAL "")
function(veyrun_qml_test_imports)
  cmake_language(DEFER CALL veyrun_qml_folder_test_imports)
endfunction()
function(veyrun_qml_folder_test_imports)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT "${VEYRUN_QML_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# veyrun_qml_lint(<target> URI <uri> QML_FILES ... [LINT_PENDING]): the test qmllint.<uri>
# (label qmllint) lints the module's files as its build lint target does and fails on any
# message. The imports are the app's modules, the message catalogues and Qt's own.
function(veyrun_qml_lint target)
  cmake_parse_arguments(ARG "LINT_PENDING" "URI" "QML_FILES" ${ARGN})
  set(files "")
  foreach(file IN LISTS ARG_QML_FILES)
    list(APPEND files "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  set(test "qmllint.${ARG_URI}")
  set(imports "$<TARGET_PROPERTY:${target},VEYRUN_QML_LINT_IMPORTS>")
  add_test(NAME ${test}
    COMMAND "${PROJECT_SOURCE_DIR}/tests/tools/qmllint-clean" $<TARGET_FILE:Qt6::qmllint>
      "${CMAKE_CURRENT_SOURCE_DIR}" --bare -I "${VEYRUN_QML_DIR}" -I "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}"
      "$<$<BOOL:${imports}>:-I;$<JOIN:${imports},;-I;>>" ${files}
    COMMAND_EXPAND_LISTS)
  set_tests_properties(${test} PROPERTIES LABELS qmllint TIMEOUT 120)
  if(ARG_LINT_PENDING)
    set_tests_properties(${test} PROPERTIES DISABLED ON)
  endif()
  # The catalogue folders are known once every folder is read.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL veyrun_qml_lint_imports [[${target}]])")
endfunction()
function(veyrun_qml_lint_imports target)
  get_property(imports GLOBAL PROPERTY VEYRUN_QML_LINT_IMPORTS)
  set_target_properties(${target} PROPERTIES VEYRUN_QML_LINT_IMPORTS "${imports}")
endfunction()
