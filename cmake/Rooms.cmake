# Rooms: the game's and the publisher layer's libraries, each of one folder, each using only the
# rooms it names. A room's headers are reached only as "<folder>/Name.h" through an include root
# of its own, build/rooms/<target>, which holds a link to that one folder; a library sees the
# roots of the rooms it links and no others, so an include that runs the wrong way is not found:
#
#   fatal error: game/flow/GameManager.h: No such file or directory
#
# An include that climbs with ".." would step round the roots; the build refuses it (below).

# stampede_include_root(<name> <path>...): build/rooms/<name>, holding a link to each path of the
# source tree (a folder or a file) at the same place, so that an include path holding the root
# reaches those paths and nothing else of the tree.
function(stampede_include_root name)
  set(root ${CMAKE_BINARY_DIR}/rooms/${name})
  foreach(path ${ARGN})
    set(link ${root}/${path})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${link} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# stampede_check_includes(<target> <files>...): before <target> builds, refuses every
# `#include "..."` in the files that climbs with "..".
function(stampede_check_includes target)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.include-check-files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.include-check)
  file(WRITE ${list} "${ARGN}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES_LIST=${list} -DSTAMP=${stamp} -P ${STAMPEDE_ROOMS_DIR}/CheckIncludes.cmake
    DEPENDS ${ARGN} ${list} ${STAMPEDE_ROOMS_DIR}/CheckIncludes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# stampede_room(<target> <folder> [USES <targets>...] [PRIVATE_USES <targets>...]): the static
# library of <folder>'s sources. USES are the libraries its headers include (their users get
# them too), PRIVATE_USES those only its sources include. Every room is linked whole into the
# programs (see stampede_link_whole): components register themselves from their own files.
function(stampede_room target folder)
  cmake_parse_arguments(ARG "" "" "USES;PRIVATE_USES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  stampede_include_root(${target} ${folder})
  add_library(${target} STATIC ${sources} ${headers})
  stampede_target_defaults(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/rooms/${target})
  target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_PRIVATE_USES})
  stampede_check_includes(${target} ${sources} ${headers})
  set_property(GLOBAL APPEND PROPERTY STAMPEDE_ROOMS ${target})
endfunction()

# stampede_rooms_below(<out> <target>): every room <target> uses, directly or through the rooms
# it uses, its own sources' uses included (the rooms a test of <target> may include).
function(stampede_rooms_below out target)
  get_property(rooms GLOBAL PROPERTY STAMPEDE_ROOMS)
  set(found "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(uses ${current} LINK_LIBRARIES)
    foreach(use ${uses})
      if(use IN_LIST rooms AND NOT use IN_LIST found)
        list(APPEND found ${use})
        list(APPEND queue ${use})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
