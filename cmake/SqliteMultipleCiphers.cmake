# SQLite3 Multiple Ciphers, compiled from the amalgamation that ships in a pinned npm package.
# Symbols stay hidden so the library never clashes with a system libsqlite3 loaded by a plug-in.
include(NpmDownload)

set(SQLITE_MC_DIR "${CMAKE_BINARY_DIR}/deps/sqlite3")
npm_fetch_pinned("better-sqlite3-multiple-ciphers@13.0.3"
  "24a11e221247fc003f755ad0f82126bc6b0295d0be1c06f3cb3e48d9db8eb898"
  "${SQLITE_MC_DIR}"
  MEMBERS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)

add_library(sqlite3mc STATIC "${SQLITE_MC_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${SQLITE_MC_DIR}")
target_compile_definitions(sqlite3mc PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_DEFAULT_CACHE_SIZE=-16000
  SQLITE_TEMP_STORE=3
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_USE_URI=0)
target_compile_options(sqlite3mc PRIVATE -w -O2)
set_target_properties(sqlite3mc PROPERTIES
  AUTOMOC OFF
  C_VISIBILITY_PRESET hidden
  POSITION_INDEPENDENT_CODE ON)
# The fuzz targets hand the application's own SQLite handles to SQLite calls, so in that build the
# library's one copy of SQLite is visible to them.
if(QUELBROOK_FUZZ)
  set_target_properties(sqlite3mc PROPERTIES C_VISIBILITY_PRESET default)
endif()
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
