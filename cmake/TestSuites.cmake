# CTest entries for a GoogleTest program, one per test suite instead of one per test: each process
# start of the test program costs about a third of a CPU second (loading it, starting Qt), which
# over some fifteen hundred tests is more than many of the tests themselves. The tests of a suite
# then share a process, one after another, as they do under the test program run by hand. Like
# gtest_discover_tests, the program lists its tests after each build.
#
#   quelbrook_discover_test_suites(<target> [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
#
# Run as a script (cmake -P) with PROGRAM, OUTPUT, TIMEOUT and ENVIRONMENT set, it writes the
# entries into OUTPUT.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ENVIRONMENT} "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${listing}${errors}")
  endif()
  set(script "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite's line starts at the margin ("Suite." or "Prefix/Suite.  # TypeParam = ..."); its
    # tests' lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
                           " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    endif()
  endforeach()
  file(WRITE "${OUTPUT}" "${script}")
  return()
endif()

set(_quelbrook_test_suites_script "${CMAKE_CURRENT_LIST_FILE}")

function(quelbrook_discover_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DOUTPUT=${ctest_file}"
            "-DTIMEOUT=${ARG_TIMEOUT}" "-DENVIRONMENT=${ARG_ENVIRONMENT}" -P "${_quelbrook_test_suites_script}"
    BYPRODUCTS "${ctest_file}"
    VERBATIM)
  # Until the program is built there is nothing to list: a test that fails says so.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
