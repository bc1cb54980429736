# The browser build's libraries: static, built for emscripten by tools/build-web-libs.sh from
# Debian's sources into QC_WEB_LIBS, and named here as the desktop's find_package names them.
# Asked at every configure (a moment when built): new versions or a changed script give a new prefix.
if(NOT QC_WEB_LIBS)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/build-web-libs.sh
                  OUTPUT_VARIABLE QC_WEB_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "tools/build-web-libs.sh failed: the browser's libraries are missing")
  endif()
endif()

function(qc_web_lib target file)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QC_WEB_LIBS}/include/SDL2;${QC_WEB_LIBS}/include"
    INTERFACE_LINK_LIBRARIES "${QC_WEB_LIBS}/lib/${file};${ARGN}")
endfunction()
qc_web_lib(SDL2::SDL2 libSDL2.a)
qc_web_lib(ZLIB::ZLIB libz.a)
qc_web_lib(qc_web_freetype libfreetype.a)
qc_web_lib(SDL2_ttf::SDL2_ttf libSDL2_ttf.a qc_web_freetype SDL2::SDL2)
qc_web_lib(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
qc_web_lib(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
qc_web_lib(PkgConfig::SDL2_GFX libSDL2_gfx.a SDL2::SDL2)
# No X server in a page: fullscreen there is the browser's (src/platform/window.cpp asks SDL's
# build whether it has X11).
add_library(X11::X11 INTERFACE IMPORTED GLOBAL)
# nlohmann-json is headers alone: Debian's, seen through a folder of its own (all of
# /usr/include would bring the machine's C library in place of emscripten's).
set(QC_WEB_JSON ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${QC_WEB_JSON})
file(CREATE_LINK /usr/include/nlohmann ${QC_WEB_JSON}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QC_WEB_JSON})
