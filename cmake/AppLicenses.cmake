# The licences of the libraries the program ships, embedded as assets/licenses/<library>.txt and
# listed on the licence page under the file's base name. Each comes from the Debian package's
# copyright file, reduced as the font licences are (see AppFonts). Generated in the build tree.
#
#   quelbrook_embed_licenses(<target>)
include(AppFonts)

set(_quelbrook_library_licences
  "Qt=libqt6core6"
  "Qt PDF=libqt6pdf6"
  "QCoro=libqcoro6core0"
  "QtKeychain=libqt6keychain1"
  "JSON for Modern C++=nlohmann-json3-dev"
  "libzip=libzip4"
  "OpenSSL=libssl3"
  "qpdf=libqpdf29")

function(_quelbrook_write_library_licences)
  # The reducing function writes into _fonts; here that is the licence folder.
  set(_fonts "${QUELBROOK_FONT_ASSETS}/licenses")
  file(MAKE_DIRECTORY "${_fonts}")
  set(entries "")
  foreach(pair IN LISTS _quelbrook_library_licences)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 library)
    list(GET parts 1 package)
    set(copyright "/usr/share/doc/${package}/copyright")
    if(NOT EXISTS "${copyright}")
      message(FATAL_ERROR "${copyright} is missing: install ${package} (tools/setup.sh does)")
    endif()
    _quelbrook_licence_from_debian("${copyright}" "${library}.txt")
    string(APPEND entries "    <file alias=\"assets/licenses/${library}.txt\">licenses/${library}.txt</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT "${QUELBROOK_FONT_ASSETS}/licenses.qrc"
    CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
endfunction()
_quelbrook_write_library_licences()

function(quelbrook_embed_licenses target)
  target_sources(${target} PRIVATE "${QUELBROOK_FONT_ASSETS}/licenses.qrc")
endfunction()
