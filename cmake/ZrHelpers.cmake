# zr_engine_library(NAME <target> SOURCES ... [DEPS ...])
# One static library per engine folder; the folder itself is the include root of its public header.
function(zr_engine_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# zr_add_gtest(NAME <test> SOURCES ... [DEPS ...])
# A GoogleTest program registered with CTest, run from its build folder, with the shared test support.
function(zr_add_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE zr_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # The environment goes on each test's command line through `cmake -E env` (no Lua search path of the user's,
  # the fixtures, OpenAL's null backend): gtest_discover_tests would split a list-valued ENVIRONMENT property
  # into separate property names and set only its first variable.
  set_target_properties(${ARG_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;--unset=LUA_PATH;--unset=LUA_CPATH;ZR_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;ALSOFT_DRIVERS=null")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60)
endfunction()
