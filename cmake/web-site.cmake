# The browser version's site in build/web/site/: the page, the game's script and WebAssembly,
# and its files (the pictures at 1x, sounds, font, help page, the default data files) preloaded
# into one package the page fetches with a loading bar. The pictures' larger rasters come in a
# package a size (quibbet-clicker-2x.data, -4x), fetched by web/pre.js when the device's pixels
# and the window first need them. Any static web server can serve the folder.
set(QC_SITE ${CMAKE_BINARY_DIR}/site)
set(QC_RASTER_TIMES 2 4)

# The frame's size, for the page to tell which rasters its window needs before the game starts:
# read from the header that holds it, so that the two never differ.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/view/canvas.h QC_FRAME_LINES REGEX "kFrame(Width|Height) = [0-9]+;")
string(REGEX MATCH "kFrameWidth = ([0-9]+)" _ "${QC_FRAME_LINES}")
set(QC_FRAME_W ${CMAKE_MATCH_1})
string(REGEX MATCH "kFrameHeight = ([0-9]+)" _ "${QC_FRAME_LINES}")
set(QC_FRAME_H ${CMAKE_MATCH_1})
if(NOT QC_FRAME_W OR NOT QC_FRAME_H)
  message(FATAL_ERROR "src/view/canvas.h: kFrameWidth and kFrameHeight not found")
endif()
# One package a raster size: its pictures staged in a folder of their own, packed by emscripten's
# file packager (the .data and its list of files, the .json; the packager's loader is not used).
find_program(QC_FILE_PACKAGER file_packager.py HINTS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
             REQUIRED)
set(QC_RASTER_PACKAGES)
set(QC_MAIN_EXCLUDES)
foreach(times IN LISTS QC_RASTER_TIMES)
  set(rasters ${QC_ASSET_OUTPUTS})
  list(FILTER rasters INCLUDE REGEX "@${times}x[.]png$")
  set(dir ${CMAKE_BINARY_DIR}/rasters-${times}x)
  set(package ${QC_SITE}/quibbet-clicker-${times}x)
  add_custom_command(OUTPUT ${package}.data ${package}.json
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/images ${QC_SITE}
    COMMAND ${CMAKE_COMMAND} -E copy ${rasters} ${dir}/images/
    COMMAND python3 ${QC_FILE_PACKAGER} ${package}.data --preload ${dir}/images@/game/images
            --js-output=${dir}/loader.js --separate-metadata
    COMMAND ${CMAKE_COMMAND} -E rename ${dir}/loader.js.metadata ${package}.json
    DEPENDS ${rasters} VERBATIM)
  list(APPEND QC_RASTER_PACKAGES ${package}.data ${package}.json)
  # Left out of the first package.
  list(APPEND QC_MAIN_EXCLUDES "SHELL:--exclude-file *@${times}x.png")
endforeach()
# What the page's script knows before the game starts: the frame's size and each raster package's
# bytes (the loading bar counts one fetched first from its start).
string(REPLACE ";" "," QC_RASTER_TIMES_ARG "${QC_RASTER_TIMES}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/frame.js
  COMMAND ${CMAKE_COMMAND} -DOUT=${CMAKE_BINARY_DIR}/frame.js -DFRAME=${QC_FRAME_W},${QC_FRAME_H}
          -DTIMES=${QC_RASTER_TIMES_ARG} -DSITE=${QC_SITE} -P ${PROJECT_SOURCE_DIR}/cmake/web-frame-js.cmake
  DEPENDS ${QC_RASTER_PACKAGES} ${PROJECT_SOURCE_DIR}/cmake/web-frame-js.cmake VERBATIM)
add_custom_target(web-frame-js DEPENDS ${CMAKE_BINARY_DIR}/frame.js)
add_dependencies(quibbet-clicker web-frame-js)
# The page's animation frame hosts the game's turns (src/shell/program_web.cpp): nothing blocks,
# so no ASYNCIFY.
target_link_options(quibbet-clicker PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # (SHELL: keeps each repeated option: CMake would merge them.)
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -fwasm-exceptions
  # What SDL's browser audio calls in the page's script, which emscripten adds only for its own
  # port (a file: the names begin with a dollar, which no shell and no make would leave alone).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/sdl-audio-funcs.json
  "SHELL:--pre-js ${CMAKE_BINARY_DIR}/frame.js" "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  ${QC_MAIN_EXCLUDES}
  "SHELL:--preload-file ${QC_STAGE}/images@/game/images"
  "SHELL:--preload-file ${QC_STAGE}/sounds@/game/sounds"
  "SHELL:--preload-file ${QC_STAGE}/fonts@/game/fonts"
  "SHELL:--preload-file ${QC_STAGE}/seed@/game/seed"
  "SHELL:--preload-file ${QC_STAGE}/art-version@/game/images/art-version")
set_target_properties(quibbet-clicker PROPERTIES LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/pre.js;${CMAKE_BINARY_DIR}/frame.js")

set(QC_SITE_FILES ${QC_SITE}/index.html ${QC_SITE}/favicon.png ${QC_SITE}/help.html
    ${QC_SITE}/quibbet-clicker.js ${QC_SITE}/quibbet-clicker.wasm ${QC_SITE}/quibbet-clicker.data)
add_custom_command(OUTPUT ${QC_SITE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QC_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${QC_SITE}/index.html
  COMMAND ${RSVG_CONVERT} -w 64 -h 64 ${PROJECT_SOURCE_DIR}/assets/images/icon.svg -o ${QC_SITE}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${QC_STAGE}/images/help.html ${QC_SITE}/help.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/quibbet-clicker.js ${CMAKE_BINARY_DIR}/quibbet-clicker.wasm
          ${CMAKE_BINARY_DIR}/quibbet-clicker.data ${QC_SITE}/
  DEPENDS quibbet-clicker ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/assets/images/icon.svg
          ${QC_STAGE}/images/help.html VERBATIM)
add_custom_target(site ALL DEPENDS ${QC_SITE_FILES})
