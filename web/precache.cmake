# Writes SITE/sw.js from TEMPLATE: every other file of the site as the
# list the worker keeps, and a version made from their contents. The
# package.json there is node's, not the page's.
#   cmake -DSITE=dir -DTEMPLATE=sw.js.in -P precache.cmake
# The sizes of the large files that load after the page, as the browser
# decodes them, for their progress: a server's compressed copies have other
# lengths, and the worker's answers none. Written first, so that the worker
# keeps it too.
set(sizes "")
foreach(name verovio.wasm voice.htsvoice)
  file(SIZE ${SITE}/${name} size)
  string(APPEND sizes "\"${name}\": ${size}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
file(CONFIGURE OUTPUT ${SITE}/sizes.json CONTENT "{${sizes}}\n")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js package.json)
# The compressed copies are for the server: the worker keeps what the
# browser decoded.
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")
list(SORT files)
set(digests "")
set(RS_SITE_FILES "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND RS_SITE_FILES "  './${name}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 RS_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
