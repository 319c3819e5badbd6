# cmake -DFILES_LIST=<file naming the sources> -DSTAMP=<file> -P CheckIncludes.cmake
# Refuses `#include "..."` lines that climb out of their folder with "..": headers are included
# by their place in the tree ("game/stage/StageManager.h"), which is what the rooms' include
# roots check. Writes STAMP when every line passes.
file(READ ${FILES_LIST} files)
set(bad "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(line MATCHES "\"([^\"]*)\"")
      set(included ${CMAKE_MATCH_1})
      if(included MATCHES "(^|/)\\.\\.(/|$)")
        string(APPEND bad "\n  ${file}: #include \"${included}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes that climb with \"..\" step round the rooms' walls; include the header by "
                      "its place in the tree instead:${bad}")
endif()
file(WRITE ${STAMP} "")
