# Unity builds: with QUELBROOK_UNITY on, the C++ sources of a target are compiled a few at a time
# as one unit, grouped by folder (small neighbouring folders packed together), so the library headers
# they share are parsed once per group instead of once per file. A clean build in groups of sixteen
# costs about a third of the CPU time of its files compiled one by one (groups of eight about half;
# of thirty-two no less than of sixteen). It is on by default: the program ./run.sh and ./test.sh
# build is the one CI builds and tests, since names at file scope of one file of a group can change
# what its neighbours mean. -DQUELBROOK_UNITY=OFF compiles file by file, which rebuilds less after
# an edit of one file; tools/check-includes.sh checks that each source compiles on its own.
#
# Files of one group share one translation unit, so names at file scope meet: two files of a group
# that each define a helper of the same name in an anonymous namespace (or a static function, a
# file-scope `using namespace`, a macro) clash when they land in one group. Adding a file to a folder
# can move its neighbours, and neighbouring folders, into other groups, so a clash may appear in a file nobody touched. Mend
# it at its root: give the helper a name that says what it does in that file (or move a helper that
# several files need into a shared header). Only a file that cannot share a unit at all (one
# that must be compiled with options of its own, say) gets
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# in its folder's CMakeLists.txt. Files with source-level compile options are left out by CMake
# itself.
#
#   quelbrook_unity(<target>)
option(QUELBROOK_UNITY "Compile each target's sources in groups by folder (unity build)" ON)
set(QUELBROOK_UNITY_GROUP_SIZE 16 CACHE STRING "The largest number of sources compiled as one unit")

function(quelbrook_unity target)
  if(NOT QUELBROOK_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_filename_component(folder "${path}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND folders ${key})
    list(APPEND "files_${key}" "${path}")
    set("folder_${key}" "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  # A folder of more files than a group holds is split into as many groups as it takes, filled
  # evenly. Smaller folders are packed, in path order, with their neighbours (sibling folders sit
  # side by side in that order) while the pack stays at or under the size: a group pays for its
  # headers once, however few files it holds.
  set(pack_count 0)
  foreach(key IN LISTS folders)
    set(files ${files_${key}})
    list(SORT files)
    list(LENGTH files count)
    file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}" "${folder_${key}}")
    string(MAKE_C_IDENTIFIER "${name}" name)
    if(count GREATER QUELBROOK_UNITY_GROUP_SIZE)
      math(EXPR groups "(${count} + ${QUELBROOK_UNITY_GROUP_SIZE} - 1) / ${QUELBROOK_UNITY_GROUP_SIZE}")
      set(index 0)
      foreach(path IN LISTS files)
        math(EXPR group "${index} * ${groups} / ${count}")
        set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${name}_${group}")
        math(EXPR index "${index} + 1")
      endforeach()
      continue()
    endif()
    math(EXPR packed "${pack_count} + ${count}")
    if(packed GREATER QUELBROOK_UNITY_GROUP_SIZE)
      set(pack_count 0)
    endif()
    if(pack_count EQUAL 0)
      set(pack_name "${name}_on")
    endif()
    foreach(path IN LISTS files)
      set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${pack_name}")
    endforeach()
    math(EXPR pack_count "${pack_count} + ${count}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a group every source is an included file, which g++ takes for a header when it warns of a
  # coroutine frame holding a type without linkage.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
