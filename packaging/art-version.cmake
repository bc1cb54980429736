# Writes STAGE/art-version, the stamp of the game's own pictures, sounds, font and help page: one hash
# over every file's name and content. The launcher copies them into a player's folder only when
# the folder's stamp differs from this one.
#   cmake -DSTAGE=<staged assets> -P art-version.cmake
file(GLOB files RELATIVE ${STAGE} ${STAGE}/images/* ${STAGE}/sounds/* ${STAGE}/fonts/*)
list(SORT files)
set(summary "")
foreach(f IN LISTS files)
  file(SHA256 ${STAGE}/${f} hash)
  string(APPEND summary "${f} ${hash}\n")
endforeach()
string(SHA256 stamp "${summary}")
file(WRITE ${STAGE}/art-version "${stamp}\n")
