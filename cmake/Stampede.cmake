# Small helpers shared by every CMakeLists of the project.

set(STAMPEDE_ROOMS_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/Rooms.cmake)

# stampede_target_defaults(<target>): warnings, content path.
function(stampede_target_defaults target)
  target_compile_options(${target} PRIVATE ${STAMPEDE_WARNINGS})
  target_compile_definitions(${target} PRIVATE STAMPEDE_CONTENT_DIR="${STAMPEDE_CONTENT_DIR}")
endfunction()

# stampede_test_dir(<name> <dir> LIBS ...): one GoogleTest program per test folder, every case a ctest test.
function(stampede_test_dir name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  stampede_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} stampede_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  stampede_link_whole(${name})
  target_compile_definitions(${name} PRIVATE STAMPEDE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# stampede_link_whole(<target>): components, asset types and designer commands register
# themselves from their own files, and nothing in a program names them, so a static library
# would drop those files. Link every engine library and every room whole into <target> (those
# it links at all).
function(stampede_link_whole target)
  get_target_property(libs engine INTERFACE_LINK_LIBRARIES)
  get_property(rooms GLOBAL PROPERTY STAMPEDE_ROOMS)
  list(APPEND libs engine_core ${rooms})
  foreach(lib ${libs})
    if(TARGET ${lib})
      set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endif()
  endforeach()
endfunction()
