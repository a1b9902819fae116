# The application's font assets, embedded as Qt resources under their asset names:
#   assets/fonts/OxDisplay-Medium.ttf, OxDisplay-SemiBold.ttf   Playfair Display 500 and 600 (the
#                                                               display family "OxDisplay")
#   assets/fonts/OFL-PlayfairDisplay.txt                         its licence
#   assets/fonts/OxSans-Regular.ttf, OxSans-Bold.ttf            Liberation Sans (the report font)
#   assets/fonts/LICENSE-LiberationSans.txt                      its licence
#   assets/fonts/MaterialIcons-Regular.ttf                       the icon font
#   assets/fonts/LICENSE-MaterialIcons.txt                       its licence
# Playfair Display comes from a pinned npm package (checksum-checked); the others from Debian's
# fonts-liberation2 and fonts-material-design-icons-iconfont. Everything generated stays in the
# build tree.
#
#   quelbrook_embed_fonts(<target>)
include(NpmDownload)

set(QUELBROOK_FONT_ASSETS "${CMAKE_BINARY_DIR}/assets")
set(_playfair_dir "${CMAKE_BINARY_DIR}/deps/playfair-display")
npm_fetch_pinned("@expo-google-fonts/playfair-display@0.4.2"
  "32881439ce695ae85d7d949d4645825a5cb6bac0d464d0ffa09126c922e44e52"
  "${_playfair_dir}"
  MEMBERS package/500Medium/PlayfairDisplay_500Medium.ttf
          package/600SemiBold/PlayfairDisplay_600SemiBold.ttf
          package/LICENSE_FONT)

set(_liberation_dir "/usr/share/fonts/truetype/liberation2")
set(_liberation_copyright "/usr/share/doc/fonts-liberation2/copyright")
set(_icons_ttf "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")
set(_icons_copyright "/usr/share/doc/fonts-material-design-icons-iconfont/copyright")
foreach(required IN ITEMS "${_liberation_dir}/LiberationSans-Regular.ttf"
                          "${_liberation_dir}/LiberationSans-Bold.ttf" "${_liberation_copyright}"
                          "${_icons_ttf}" "${_icons_copyright}")
  if(NOT EXISTS "${required}")
    message(FATAL_ERROR "${required} is missing: install fonts-liberation2 and "
                        "fonts-material-design-icons-iconfont (tools/setup.sh does)")
  endif()
endforeach()

set(_fonts "${QUELBROOK_FONT_ASSETS}/fonts")
file(MAKE_DIRECTORY "${_fonts}")

# Copies a file under its asset name, touching the copy only when the content changed.
function(_quelbrook_font_asset source name)
  configure_file("${source}" "${_fonts}/${name}" COPYONLY)
endfunction()

# A Debian copyright file reduced to its upstream part: the paragraphs about Debian's packaging
# (its header, "Files: debian/*" and their GPL licence) are dropped, continuation lines unindented
# and " ." lines made empty.
function(_quelbrook_licence_from_debian source name)
  file(READ "${source}" text)
  set(kept "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n\n" cut)
    if(cut EQUAL -1)
      set(paragraph "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${cut} paragraph)
      math(EXPR rest "${cut} + 2")
      string(SUBSTRING "${text}" ${rest} -1 text)
    endif()
    if(paragraph MATCHES "^(Format:|Files: debian/|License: GPL)" OR paragraph STREQUAL "")
      continue()
    endif()
    string(APPEND kept "${paragraph}\n\n")
  endwhile()
  string(REGEX REPLACE "\n +\\." "\n" kept "${kept}")
  string(REGEX REPLACE "\n +" "\n" kept "${kept}")
  string(REGEX REPLACE "^ +" "" kept "${kept}")
  string(STRIP "${kept}" kept)
  file(WRITE "${_fonts}/${name}.new" "${kept}\n")
  configure_file("${_fonts}/${name}.new" "${_fonts}/${name}" COPYONLY)
  file(REMOVE "${_fonts}/${name}.new")
endfunction()

_quelbrook_font_asset("${_playfair_dir}/PlayfairDisplay_500Medium.ttf" "OxDisplay-Medium.ttf")
_quelbrook_font_asset("${_playfair_dir}/PlayfairDisplay_600SemiBold.ttf" "OxDisplay-SemiBold.ttf")
_quelbrook_font_asset("${_playfair_dir}/LICENSE_FONT" "OFL-PlayfairDisplay.txt")
_quelbrook_font_asset("${_liberation_dir}/LiberationSans-Regular.ttf" "OxSans-Regular.ttf")
_quelbrook_font_asset("${_liberation_dir}/LiberationSans-Bold.ttf" "OxSans-Bold.ttf")
_quelbrook_licence_from_debian("${_liberation_copyright}" "LICENSE-LiberationSans.txt")
_quelbrook_font_asset("${_icons_ttf}" "MaterialIcons-Regular.ttf")
_quelbrook_licence_from_debian("${_icons_copyright}" "LICENSE-MaterialIcons.txt")

set(_qrc "${QUELBROOK_FONT_ASSETS}/fonts.qrc")
set(_entries "")
foreach(name IN ITEMS OxDisplay-Medium.ttf OxDisplay-SemiBold.ttf OFL-PlayfairDisplay.txt
                      OxSans-Regular.ttf OxSans-Bold.ttf LICENSE-LiberationSans.txt
                      MaterialIcons-Regular.ttf LICENSE-MaterialIcons.txt)
  string(APPEND _entries "    <file alias=\"assets/fonts/${name}\">fonts/${name}</file>\n")
endforeach()
file(CONFIGURE OUTPUT "${_qrc}"
  CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${_entries}  </qresource>\n</RCC>\n" @ONLY)

function(quelbrook_embed_fonts target)
  target_sources(${target} PRIVATE "${_qrc}")
endfunction()
