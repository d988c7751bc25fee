# qv_stamp_version(target [VERSION x.y.z.w]): gives a program or shared library the
# version note that the version reader (platform/VersionInfo.h) reads: an ELF note whose
# content is a VS_VERSIONINFO block (fixed file version, "FileVersion" string, translation
# table 0x0409/0x04B0), generated at build time from PROJECT_VERSION or the VERSION
# given. The note is kept by the linker, also under --gc-sections.

include_guard(GLOBAL)

function(qv_stamp_version target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  set(version "${ARG_VERSION}")
  if(version STREQUAL "")
    set(version "${PROJECT_VERSION}")
  endif()
  if(version STREQUAL "")
    set(version "${CMAKE_PROJECT_VERSION}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(fileType 1)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(fileType 2)
  else()
    message(FATAL_ERROR "qv_stamp_version: ${target} is neither a program nor a shared library")
  endif()
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionNoteGenerate.cmake)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.c)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DVERSION=${version} -DFILE_TYPE=${fileType} -DOUTPUT=${output}
            -P ${generator}
    DEPENDS ${generator}
    COMMENT "Version note ${version} for ${target}"
    VERBATIM)
  # The generating target lives here, so the call works whichever folder made `target`.
  add_custom_target(${target}_version_note DEPENDS ${output})
  add_dependencies(${target} ${target}_version_note)
  target_sources(${target} PRIVATE ${output})
endfunction()
