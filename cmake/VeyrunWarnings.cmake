# Project-wide warning and sanitizer flags, applied per target so that
# third-party code pulled in by Qt's generators is not affected.
function(veyrun_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VEYRUN_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a source included into a unity batch for a header and then warns
    # about every coroutine frame that holds a file-local type.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(VEYRUN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VEYRUN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A target of plain C++ (no Qt code generators) whose symbols stay hidden unless
# exported explicitly: the channel wrapper and the plug-ins that link it.
function(veyrun_hidden_cxx target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    AUTOMOC OFF
    AUTOUIC OFF
    AUTORCC OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  veyrun_set_warnings(${target})
endfunction()
