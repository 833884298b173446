# Message catalogue generation: key list plus data files in, accessor class S out.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VEYRUN_MESSAGES_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/gen_messages.py" CACHE INTERNAL "")
# The maker's web host, on which the catalogues write the legal documents' addresses. The app
# shows them on the host of the preference "Agreements.host", this one by default.
set(VEYRUN_AGREEMENT_HOST "www.orvelrobotics.com")

# veyrun_add_messages(<target> FAMILY <name> NAMESPACE <ns> RANK <n> DATA_DIR <dir>
#                     INCLUDE_SUBDIR <path> QML_URI <uri>)
# Adds the generated S of one catalogue family to <target>, and its QML singleton
# S as the QML module <uri> backed by <target>. The data folder holds
# keys.json and messages_<catalogue>.json; the build reruns the generator when
# any of them, or the generator, changes.
function(veyrun_add_messages target)
  cmake_parse_arguments(ARG "" "FAMILY;NAMESPACE;RANK;DATA_DIR;INCLUDE_SUBDIR;QML_URI" "" ${ARGN})
  file(GLOB data CONFIGURE_DEPENDS "${ARG_DATA_DIR}/messages_*.json")
  set(include_root "${CMAKE_BINARY_DIR}/generated_include")
  set(out "${include_root}/${ARG_INCLUDE_SUBDIR}")
  # One source per language, so the catalogues compile side by side.
  set(catalogue_sources "")
  foreach(file IN LISTS data)
    get_filename_component(name "${file}" NAME_WE)
    string(REGEX REPLACE "^messages_" "" lang "${name}")
    list(APPEND catalogue_sources "${out}/S_${lang}.cpp")
  endforeach()
  set(outputs "${out}/S.h" "${out}/S.cpp" "${out}/SCatalogues.h" ${catalogue_sources}
    "${out}/SQml.h" "${out}/SQml.cpp")
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter "${VEYRUN_MESSAGES_GENERATOR}"
      --family "${ARG_FAMILY}" --namespace "${ARG_NAMESPACE}" --rank "${ARG_RANK}"
      --keys "${ARG_DATA_DIR}/keys.json" --data ${data} --out "${out}"
      --header "${ARG_INCLUDE_SUBDIR}/S.h" --qml-header "${ARG_INCLUDE_SUBDIR}/SQml.h"
      --qml-uri "${ARG_QML_URI}"
      --agreement-base "https://${VEYRUN_AGREEMENT_HOST}"
    DEPENDS "${VEYRUN_MESSAGES_GENERATOR}" "${ARG_DATA_DIR}/keys.json" ${data}
    COMMENT "Generating the ${ARG_FAMILY} message accessors"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}/S.h" "${out}/S.cpp" "${out}/SCatalogues.h"
    ${catalogue_sources})
  # Each catalogue is one large table: batching them would undo the split.
  set_source_files_properties(${catalogue_sources} "${out}/S.cpp" TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PUBLIC "${include_root}")
  # The type registration includes SQml.h by its bare name.
  target_include_directories(${target} PRIVATE "${out}")
  string(REPLACE "." "/" uri_path "${ARG_QML_URI}")
  # No plugin: the app and the tests register the module through
  # SQml::registerQmlModule, so nothing depends on a plugin being found.
  qt_add_qml_module(${target}
    URI ${ARG_QML_URI}
    VERSION 1.0
    NO_PLUGIN
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/qml/${ARG_FAMILY}/${uri_path}"
    SOURCES "${out}/SQml.h" "${out}/SQml.cpp")
  # Below a folder of its own, in the shape of its URI, where qmllint finds it.
  set_property(GLOBAL APPEND PROPERTY VEYRUN_QML_LINT_IMPORTS
    "${CMAKE_CURRENT_BINARY_DIR}/qml/${ARG_FAMILY}")
endfunction()
