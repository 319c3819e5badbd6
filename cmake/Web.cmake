# The browser build's stand-ins for what find_package finds on the desktop. Emscripten's
# toolchain searches only its own sysroot, so the header-only libraries Debian installs under
# /usr/include (glm, nlohmann-json, stb, tinygltf) are reached through a folder of links to them
# alone: adding /usr/include itself would put the host's C library headers before the sysroot's.
set(STAMPEDE_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
foreach(path glm nlohmann stb tiny_gltf.h)
  if(NOT EXISTS /usr/include/${path})
    message(FATAL_ERROR "the browser build needs /usr/include/${path} (scripts/install-deps)")
  endif()
  if(NOT IS_SYMLINK ${STAMPEDE_WEB_HEADERS}/${path})
    file(MAKE_DIRECTORY ${STAMPEDE_WEB_HEADERS})
    file(CREATE_LINK /usr/include/${path} ${STAMPEDE_WEB_HEADERS}/${path} SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${STAMPEDE_WEB_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${STAMPEDE_WEB_HEADERS})
set(STAMPEDE_STB_INCLUDE_DIR ${STAMPEDE_WEB_HEADERS}/stb CACHE PATH "stb headers" FORCE)
set(STAMPEDE_TINYGLTF_INCLUDE_DIR ${STAMPEDE_WEB_HEADERS} CACHE PATH "tinygltf header" FORCE)

# Every engine library and room is linked whole (stampede_link_whole); CMake knows how for the
# host's linkers, and wasm-ld takes the same flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# clang 14 warns at every co_await that <experimental/coroutine> goes away in LLVM 15; the
# browser build's libc++ has no other (engine/routine/Coroutine.h picks it).
list(APPEND STAMPEDE_WARNINGS -Wno-deprecated-experimental-coroutine)

# The code catches exceptions (a JSON text that does not parse, a routine ended by one);
# Emscripten only throws them by default, ending the program at the first.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
