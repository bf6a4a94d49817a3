# Appends to THIRD_PARTY the section of packaging/third-party.txt (SOURCE)
# on the voice: the engine's notice and the voice's attribution, which the
# site serves as sing.wasm and voice.htsvoice. The section runs from its
# title to the next title, "The web page".
#   cmake -DSOURCE=third-party.txt -DTHIRD_PARTY=site/THIRD_PARTY.txt -P third-party-voice.cmake
file(READ ${SOURCE} text)
string(FIND "${text}" "\nThe voice (" begin)
string(FIND "${text}" "\nThe web page\n" end)
if(begin LESS 0 OR end LESS_EQUAL begin)
  message(FATAL_ERROR "${SOURCE} has no section on the voice before \"The web page\"")
endif()
math(EXPR length "${end} - ${begin} - 1")
math(EXPR begin "${begin} + 1")
string(SUBSTRING "${text}" ${begin} ${length} section)
string(STRIP "${section}" section)
# Set apart as bundle.mjs sets apart its sections.
string(REPEAT "=" 72 rule)
file(APPEND ${THIRD_PARTY} "\n${rule}\n\n${section}\n")
