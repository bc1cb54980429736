# The window benchmarks' frames built for the browser (bench/web/bench_frames_web.cpp), linked
# as the game's page is and with the same preloaded files, staged in build/web/bench-site/.
# Not part of the site and not built by default: `make bench` asks for the target bench-site.
set(QC_BENCH_SITE ${CMAKE_BINARY_DIR}/bench-site)
add_executable(quibbet-bench-web EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/web/bench_frames_web.cpp
               ${PROJECT_SOURCE_DIR}/tests/game_folder.cpp)
target_include_directories(quibbet-bench-web PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(quibbet-bench-web PRIVATE quibbet)
target_compile_definitions(quibbet-bench-web PRIVATE QC_ASSET_DIR="/game")
get_target_property(QC_PAGE_LINK_OPTIONS quibbet-clicker LINK_OPTIONS)
target_link_options(quibbet-bench-web PRIVATE ${QC_PAGE_LINK_OPTIONS})
add_dependencies(quibbet-bench-web assets)
add_custom_command(OUTPUT ${QC_BENCH_SITE}/index.html ${QC_BENCH_SITE}/quibbet-bench-web.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QC_BENCH_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/bench/web/index.html ${QC_BENCH_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/quibbet-bench-web.js ${CMAKE_BINARY_DIR}/quibbet-bench-web.wasm
          ${CMAKE_BINARY_DIR}/quibbet-bench-web.data ${QC_BENCH_SITE}/
  DEPENDS quibbet-bench-web ${PROJECT_SOURCE_DIR}/bench/web/index.html VERBATIM)
add_custom_target(bench-site DEPENDS ${QC_BENCH_SITE}/index.html ${QC_BENCH_SITE}/quibbet-bench-web.js)
