# The engine's C sources and the voice, which scripts/fetch-voice.sh fetches
# from Debian into one folder outside the source tree; the script names the
# folder, and RANDOMSONG_VOICE_DIR points at another one.
set(RANDOMSONG_VOICE_DIR "" CACHE PATH
    "The folder of the HTS Engine sources and the voice (empty: where scripts/fetch-voice.sh puts them)")
set(RS_VOICE_DIR ${RANDOMSONG_VOICE_DIR})
if(NOT RS_VOICE_DIR)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-voice.sh --where
                  OUTPUT_VARIABLE RS_VOICE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(RS_HTS_ENGINE_DIR ${RS_VOICE_DIR}/htsengine-1.10)
set(RS_VOICE_FILE_NAME nitech_jp_atr503_m001.htsvoice)
set(RS_VOICE_FILE ${RS_VOICE_DIR}/${RS_VOICE_FILE_NAME})
if(NOT EXISTS ${RS_HTS_ENGINE_DIR}/lib/HTS_engine.c OR NOT EXISTS ${RS_VOICE_FILE})
  message(FATAL_ERROR "The HTS Engine sources and the voice are not in ${RS_VOICE_DIR}: "
                      "run scripts/fetch-voice.sh first")
endif()

# Where songgen looks for the voice, relative to its own folder: beside it
# in the build and the zip, in RS_INSTALL_VOICEDIR once installed.
if(EMSCRIPTEN)
  set(RS_VOICE_INSTALL_DIR .)
else()
  file(RELATIVE_PATH RS_VOICE_INSTALL_DIR /prefix/${RS_INSTALL_BINDIR} /prefix/${RS_INSTALL_VOICEDIR})
  if(NOT RS_VOICE_INSTALL_DIR)
    set(RS_VOICE_INSTALL_DIR .)
  endif()
endif()
