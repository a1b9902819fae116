# Fetches a pinned npm tarball into a cache outside the build tree, refuses it unless its SHA-256
# matches, and unpacks the listed members into a folder of the build tree.
#
#   npm_fetch_pinned(<name@version> <sha256> <dest-dir> MEMBERS <path-in-tarball>...)

set(QUELBROOK_DOWNLOAD_CACHE "$ENV{HOME}/.cache/quelbrook/downloads" CACHE PATH
    "Where pinned downloads are kept between builds")

function(npm_fetch_pinned package sha256 dest)
  cmake_parse_arguments(ARG "" "" "MEMBERS" ${ARGN})
  # Unpacked already when the stamp names this tarball and these members, and every member is there.
  set(stamp "${dest}/.unpacked")
  set(want "${sha256} ${ARG_MEMBERS}")
  set(complete TRUE)
  foreach(member IN LISTS ARG_MEMBERS)
    get_filename_component(name "${member}" NAME)
    if(NOT EXISTS "${dest}/${name}")
      set(complete FALSE)
    endif()
  endforeach()
  if(complete AND EXISTS "${stamp}")
    file(READ "${stamp}" have)
    if(have STREQUAL want)
      return()
    endif()
  endif()

  string(REGEX REPLACE "^@" "" flat "${package}")
  string(REGEX REPLACE "[/@]" "-" flat "${flat}")
  set(tarball "${QUELBROOK_DOWNLOAD_CACHE}/${flat}.tgz")
  file(MAKE_DIRECTORY "${QUELBROOK_DOWNLOAD_CACHE}")

  if(EXISTS "${tarball}")
    file(SHA256 "${tarball}" actual)
    if(NOT actual STREQUAL sha256)
      file(REMOVE "${tarball}")
    endif()
  endif()

  if(NOT EXISTS "${tarball}")
    set(work "${QUELBROOK_DOWNLOAD_CACHE}/pack-${flat}")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    message(STATUS "Fetching ${package} from the npm registry")
    execute_process(
      COMMAND npm pack "${package}" --silent --pack-destination "${work}"
      WORKING_DIRECTORY "${work}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE packed ERROR_VARIABLE err
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "npm pack ${package} failed: ${err}")
    endif()
    file(GLOB got "${work}/*.tgz")
    list(LENGTH got n)
    if(NOT n EQUAL 1)
      message(FATAL_ERROR "npm pack ${package} did not produce one tarball")
    endif()
    file(SHA256 "${got}" actual)
    if(NOT actual STREQUAL sha256)
      file(REMOVE_RECURSE "${work}")
      message(FATAL_ERROR "Refusing ${package}: SHA-256 ${actual} is not the pinned ${sha256}")
    endif()
    file(RENAME "${got}" "${tarball}")
    file(REMOVE_RECURSE "${work}")
  endif()

  file(REMOVE_RECURSE "${dest}")
  set(unpack "${dest}.unpack")
  file(REMOVE_RECURSE "${unpack}")
  file(MAKE_DIRECTORY "${unpack}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf "${tarball}" ${ARG_MEMBERS}
                  WORKING_DIRECTORY "${unpack}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${tarball}")
  endif()
  file(MAKE_DIRECTORY "${dest}")
  foreach(member IN LISTS ARG_MEMBERS)
    get_filename_component(name "${member}" NAME)
    file(RENAME "${unpack}/${member}" "${dest}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${unpack}")
  file(WRITE "${stamp}" "${want}")
endfunction()
