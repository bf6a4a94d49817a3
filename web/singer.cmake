# The singer: songgen's voice code as sing.wasm behind web/voice-engine.js,
# an ES module factory (sing-glue.js) that the singer's worker loads, and the
# voice file the worker fetches beside it.
rs_add_wasm_module(rs_web_singer sing.cpp sing-glue sing createSingModule rs_singer rs_score rs_headless_ui
                   rs_web_files)
rs_copy_to_site(${RS_VOICE_FILE} ${RS_SITE_DIR}/voice.htsvoice)
# THIRD_PARTY.txt, written with the bundles, gets the engine's notice and
# the voice's attribution from packaging/third-party.txt.
set(rs_third_party_text ${PROJECT_SOURCE_DIR}/packaging/third-party.txt)
add_custom_command(OUTPUT ${RS_SITE_DIR}/THIRD_PARTY.txt APPEND
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${rs_third_party_text} -DTHIRD_PARTY=${RS_SITE_DIR}/THIRD_PARTY.txt
          -P ${CMAKE_CURRENT_SOURCE_DIR}/third-party-voice.cmake
  DEPENDS ${rs_third_party_text} ${CMAKE_CURRENT_SOURCE_DIR}/third-party-voice.cmake)
