# Helpers shared by every folder's CMakeLists.txt.
#
# zlv_library(<name> SOURCES ... [DEPS ...])
#   One static library per component folder, named after its path
#   (korvax/base -> korvax_base). Includes resolve from the repository root.
function(zlv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zlv_test(<name> SOURCES ... [DEPS ...])
#   One GoogleTest binary per component folder, registered with CTest test by
#   test, so `ctest -R <Suite.Case>` runs a single case, and once more whole
#   under its own name (label "whole"), all cases in one process, so that a
#   case that depends on what an earlier one left behind (an application
#   object, a loaded library) is caught as well. The whole runs are the
#   longest entries; a high cost starts them first.
function(zlv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ZLV_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} platform GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # tests/test_main.cpp pins the surroundings (no display, time zone, profile).
  target_compile_definitions(${name} PRIVATE ZLV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS whole COST 1000)
endfunction()

# zlv_fuzz_target(<name> SOURCES ... DEPS ... [CORPUS <dir>])
#   With ZLV_FUZZ (clang) a libFuzzer binary that CTest runs for a short,
#   fixed time (label "fuzz"); in the normal build the same entry point is
#   linked with a small driver that replays the seed corpus, so the seeds
#   stay a regression test under the sanitizers.
set(ZLV_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(zlv_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ZLV_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              $<TARGET_FILE:${name}> -max_total_time=${ZLV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
              ${work} ${ARG_CORPUS})
    file(MAKE_DIRECTORY ${work})
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
    add_dependencies(all_fuzz ${name})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz-replay)
  endif()
endfunction()

# Adds every listed subfolder that exists, so a folder is picked up as soon as
# it has a CMakeLists.txt.
function(zlv_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
