# CTest entries for a GoogleTest program that run whole test suites in a few processes instead of a
# process per test: each start of the test program costs about a third of a CPU second (loading it,
# starting Qt), over a second in the sanitizer tree, which over some fifteen hundred tests is more
# than many of the tests themselves. The suites are dealt out in turn to GROUPS entries; the tests of
# a group's suites then share its process, one after another, as they do under the test program run
# by hand, and a suite's tests always stay together. GROUPS 0 gives each suite an entry of its own.
# Like gtest_discover_tests, the program lists its tests after each build.
#
#   quelbrook_discover_test_suites(<target> [GROUPS <count>] [TIMEOUT <seconds>]
#                                  [ENVIRONMENT <VAR=value>...])
#
# Run as a script (cmake -P) with PROGRAM, OUTPUT, GROUPS, TIMEOUT and ENVIRONMENT set, it writes the
# entries into OUTPUT.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ENVIRONMENT} "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${listing}${errors}")
  endif()
  set(suites "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite's line starts at the margin ("Suite." or "Prefix/Suite.  # TypeParam = ..."); its
    # tests' lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH suites suite_count)
  if(GROUPS GREATER 0 AND GROUPS LESS suite_count)
    set(group_count ${GROUPS})
  else()
    set(group_count ${suite_count})
  endif()
  # Suites are dealt out in turn, so that the long suites of one folder land in different groups.
  set(index 0)
  foreach(suite IN LISTS suites)
    math(EXPR group "${index} % ${group_count}")
    string(APPEND filter_${group} "${suite}.*:")
    list(APPEND names_${group} "${suite}")
    math(EXPR index "${index} + 1")
  endforeach()
  set(script "")
  if(group_count GREATER 0)
    math(EXPR last "${group_count} - 1")
    foreach(group RANGE ${last})
      if(group_count EQUAL suite_count)
        set(name "${names_${group}}")
      else()
        math(EXPR number "${group} + 1")
        list(GET names_${group} 0 first)
        set(name "suites ${number} of ${group_count} (${first} and others)")
      endif()
      string(REGEX REPLACE ":$" "" filter "${filter_${group}}")
      string(APPEND script "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
                           " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    endforeach()
  endif()
  file(WRITE "${OUTPUT}" "${script}")
  return()
endif()

set(_quelbrook_test_suites_script "${CMAKE_CURRENT_LIST_FILE}")

function(quelbrook_discover_test_suites target)
  cmake_parse_arguments(ARG "" "GROUPS;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_GROUPS)
    set(ARG_GROUPS 0)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DOUTPUT=${ctest_file}"
            "-DGROUPS=${ARG_GROUPS}" "-DTIMEOUT=${ARG_TIMEOUT}" "-DENVIRONMENT=${ARG_ENVIRONMENT}" -P "${_quelbrook_test_suites_script}"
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
