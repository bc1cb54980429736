# The browser version's site in build/web/site/: the page, the game's script and WebAssembly,
# and its files (pictures, sounds, font, help page, the default data files) preloaded into one
# package the page fetches with a loading bar. Any static web server can serve the folder.
set(QC_SITE ${CMAKE_BINARY_DIR}/site)
# The page's animation frame hosts the game's turns (src/shell/program_web.cpp): nothing blocks,
# so no ASYNCIFY.
target_link_options(quibbet-clicker PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # (SHELL: keeps each repeated option: CMake would merge them.)
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -fexceptions
  # What SDL's browser audio calls in the page's script, which emscripten adds only for its own
  # port (a file: the names begin with a dollar, which no shell and no make would leave alone).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/sdl-audio-funcs.json
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${QC_STAGE}/images@/game/images"
  "SHELL:--preload-file ${QC_STAGE}/sounds@/game/sounds"
  "SHELL:--preload-file ${QC_STAGE}/fonts@/game/fonts"
  "SHELL:--preload-file ${QC_STAGE}/seed@/game/seed"
  "SHELL:--preload-file ${QC_STAGE}/art-version@/game/images/art-version")
set_target_properties(quibbet-clicker PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)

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
