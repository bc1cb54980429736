# Writes OUT, a script run before the browser version's own (cmake/web-site.cmake): the frame's
# size FRAME (w,h), the raster sizes TIMES (comma-separated) and the bytes of each one's package in SITE.
string(REPLACE "," ";" frame "${FRAME}")
list(GET frame 0 w)
list(GET frame 1 h)
string(REPLACE "," ";" TIMES "${TIMES}")
set(sizes)
foreach(times IN LISTS TIMES)
  file(SIZE ${SITE}/quibbet-clicker-${times}x.data bytes)
  list(APPEND sizes "\"${times}\": ${bytes}")
endforeach()
string(REPLACE ";" ", " times "${TIMES}")
string(REPLACE ";" ", " sizes "${sizes}")
file(WRITE ${OUT}.new "// Made by cmake/web-frame-js.cmake: the game's frame, and its pictures' raster packages.
var Module = typeof Module !== \"undefined\" ? Module : {};
Module.qcFrame = [${w}, ${h}];
Module.qcRasterTimes = [${times}];
Module.qcRasterBytes = {${sizes}};
")
file(RENAME ${OUT}.new ${OUT})
