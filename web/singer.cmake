# The singer: songgen's voice code as sing.wasm behind web/voice-engine.js,
# an ES module factory (sing-glue.js) that the singer's worker loads, and the
# voice file the worker fetches beside it.
add_executable(rs_web_singer sing.cpp)
target_compile_options(rs_web_singer PRIVATE -fno-rtti)
target_link_libraries(rs_web_singer PRIVATE rs_singer rs_score rs_headless_ui rs_warnings)
target_link_options(rs_web_singer PRIVATE ${rs_em_link_options}
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createSingModule
    -sENVIRONMENT=web,worker -sFILESYSTEM=1)
set_target_properties(rs_web_singer PROPERTIES
  OUTPUT_NAME sing-glue SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${RS_SITE_DIR}
  LINKER_LAUNCHER "${rs_em_launcher}")
add_custom_command(TARGET rs_web_singer POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E rename ${RS_SITE_DIR}/sing-glue.wasm ${RS_SITE_DIR}/sing.wasm)
rs_copy_to_site(${RS_VOICE_FILE} ${RS_SITE_DIR}/voice.htsvoice)
# THIRD_PARTY.txt, written with the bundles, gets the engine's notice and
# the voice's attribution from packaging/third-party.txt.
set(rs_third_party_text ${PROJECT_SOURCE_DIR}/packaging/third-party.txt)
add_custom_command(OUTPUT ${RS_SITE_DIR}/THIRD_PARTY.txt APPEND
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${rs_third_party_text} -DTHIRD_PARTY=${RS_SITE_DIR}/THIRD_PARTY.txt
          -P ${CMAKE_CURRENT_SOURCE_DIR}/third-party-voice.cmake
  DEPENDS ${rs_third_party_text} ${CMAKE_CURRENT_SOURCE_DIR}/third-party-voice.cmake)
