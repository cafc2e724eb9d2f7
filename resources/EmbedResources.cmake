# tessivane_embed_resources(<target> <list file>)
#
# Embeds the bitmap files named by a resource list into <target>: a generated C++ file that
# defines the table of id -> bytes which UiBitmap loads from (ui/UiResource.h). The list holds
# one "<id> <file>" per line (file relative to the list; "#" starts a comment). Every binary
# embeds at most one table; a binary without one has an empty table.

set(TESSIVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GenerateResourceTable.cmake)

function(tessivane_embed_resources target list_file)
  get_filename_component(list_file ${list_file} ABSOLUTE)
  get_filename_component(list_dir ${list_file} DIRECTORY)
  # Re-run the configuration when the list changes, so that new files become dependencies.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(files)
  set(ids)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)[ \t]+(.+)$")
      message(FATAL_ERROR "${list_file}: expected '<id> <file>', got '${line}'")
    endif()
    set(id ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    if(id GREATER 65535)
      message(FATAL_ERROR "${list_file}: resource id ${id} is above 65535")
    endif()
    if(id IN_LIST ids)
      message(FATAL_ERROR "${list_file}: resource id ${id} appears twice")
    endif()
    if(NOT IS_ABSOLUTE ${file})
      set(file ${list_dir}/${file})
    endif()
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${list_file}: resource ${id}: no file ${file}")
    endif()
    list(APPEND ids ${id})
    list(APPEND files ${file})
  endforeach()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DOUTPUT=${out} -P ${TESSIVANE_EMBED_SCRIPT}
    DEPENDS ${list_file} ${files} ${TESSIVANE_EMBED_SCRIPT}
    COMMENT "Embedding the resources of ${list_file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
