# The standard headers that most sources include, compiled once for each library and test program (a precompiled
# header): parsing them was most of a short source's compile time. A unity build parses them once a batch, and there
# the libraries' own precompiled headers cost more than they saved.
set(ZR_PRECOMPILED_HEADERS <algorithm> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <unordered_map>
  <utility> <vector>)

# zr_engine_library(NAME <target> SOURCES ... [DEPS ...])
# One static library per engine folder; the folder itself is the include root of its public header.
function(zr_engine_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  if(NOT ZR_UNITY_BUILD)
    target_precompile_headers(${ARG_NAME} PRIVATE ${ZR_PRECOMPILED_HEADERS})
  endif()
endfunction()

# zr_compile_alone(<source> ...)
# Sources of this folder that a unity build compiles on their own: their file-local names (a binding's `w_new`, a
# screen's `kBarHeight`) repeat those of another source of the same target.
function(zr_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# zr_add_gtest(NAME <test> SOURCES ... [DEPS ...] [SHARDS n] [COST seconds])
# A GoogleTest program registered with CTest, run from its build folder, with the shared test support.
# CTest runs the program whole, or split into SHARDS parts through GoogleTest's own sharding (tests are dealt to
# the parts in turn): one process per test spent more time starting programs than testing. COST, the seconds a
# part takes, lets CTest start the long parts first, so that the short ones fill the cores around them.
function(zr_add_gtest)
  cmake_parse_arguments(ARG "" "NAME;SHARDS;COST" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE zr_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # One precompiled header (GoogleTest and the standard headers) serves every test program.
  target_precompile_headers(${ARG_NAME} REUSE_FROM zr_test_pch)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  # No Lua search path of the user's, the fixtures, OpenAL's null backend.
  set(environment --unset=LUA_PATH --unset=LUA_CPATH ZR_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures ALSOFT_DRIVERS=null)
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${ARG_NAME})
    set(sharding "")
    if(ARG_SHARDS GREATER 1)
      set(test ${ARG_NAME}/${shard})
      set(sharding GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${shard})
    endif()
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E env ${environment} ${sharding} $<TARGET_FILE:${ARG_NAME}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(ARG_COST)
      set_tests_properties(${test} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()
