# What a user downloads, made by `cmake --build --preset P --target package`:
# on Windows build-windows/randomsong-VERSION-win64.zip, the two programs
# with an example source and a readme at the top of the zip; elsewhere
# build/randomsong_VERSION_amd64.deb. The RS_INSTALL_* folders say where
# each kind of file goes, for the install rules of every folder.
set(RANDOMSONG_MAINTAINER "randomsong developers <randomsong@example.org>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field names one")

if(WIN32)
  set(RS_INSTALL_BINDIR .)
  set(RS_INSTALL_DOCDIR .)
  set(RS_INSTALL_EXAMPLEDIR .)
  set(RS_INSTALL_VOICEDIR .)
else()
  include(GNUInstallDirs)
  set(RS_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(RS_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/randomsong)
  set(RS_INSTALL_EXAMPLEDIR ${RS_INSTALL_DOCDIR}/examples)
  set(RS_INSTALL_VOICEDIR ${CMAKE_INSTALL_DATAROOTDIR}/randomsong)
  set(RS_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
  set(RS_INSTALL_APPLICATIONSDIR ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  set(RS_INSTALL_ICONDIR ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/source.txt DESTINATION ${RS_INSTALL_EXAMPLEDIR})

if(WIN32)
  # UTF-8 with a byte order mark and CR LF, which every Notepad reads.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/readme-windows.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/readme.txt @ONLY NEWLINE_STYLE CRLF)
  # The licence, then what the programs carry of others' code, in CR LF.
  set(rs_license_parts ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/third-party.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rs_license_parts})
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE rs_license)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/third-party.txt rs_third_party)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
       CONTENT "${rs_license}\n\n${rs_third_party}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/readme.txt
                ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
          DESTINATION ${RS_INSTALL_DOCDIR})
else()
  # Debian wants the changelog and the manual pages compressed, and
  # reproducibly: gzip -n keeps the time and name out. All three take the
  # version, and the pages the title, from the project.
  set(rs_gzipped)
  foreach(source packaging/changelog shell/randomsong.1 tools/songgen.1)
    get_filename_component(name ${source} NAME)
    set(input ${PROJECT_BINARY_DIR}/packaging/${name})
    configure_file(${PROJECT_SOURCE_DIR}/${source}.in ${input} @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/${name}.gz
                       COMMAND gzip -9n -c ${input} > ${PROJECT_BINARY_DIR}/packaging/${name}.gz
                       DEPENDS ${input})
    list(APPEND rs_gzipped ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  endforeach()
  add_custom_target(rs_package_docs ALL DEPENDS ${rs_gzipped})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
                ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${RS_INSTALL_DOCDIR})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/randomsong.1.gz
                ${PROJECT_BINARY_DIR}/packaging/songgen.1.gz
          DESTINATION ${RS_INSTALL_MANDIR})
endif()

set(CPACK_PACKAGE_NAME randomsong)
set(CPACK_PACKAGE_VENDOR "randomsong developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random song with lyrics from a kana text")
# The lines of the long description, as Debian's control file shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small desktop tool with a Japanese user interface: it reads kana phrases"
  "from source.txt in the folder it starts in, composes a 256-note melody on"
  "the major pentatonic scale of the key chosen in its dialog and writes, next"
  "to the source, the lyrics (tmp.txt, CP932) and a Standard MIDI File whose"
  "notes carry their syllables as lyric events (random.mid), ready for a"
  "sequencer or a singing-voice editor. Every press of its button gives a new"
  "song."
  "."
  "songgen does the same without a window, for scripts and batch use.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME randomsong-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RANDOMSONG_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the programs link, as dpkg-shlibdeps finds them, and the
  # font that the dialog's "ＭＳ ゴシック" is shown in. Packed relative
  # relocations need the loader of glibc 2.36, a need that dpkg-shlibdeps
  # does not see in the symbol versions it knows.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libc6 (>= 2.36)")
endif()
include(CPack)
