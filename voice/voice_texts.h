// What the programs without the dialog, songgen and the page's singer, say
// of a voice file that cannot sing, in both their languages: one row per
// VoiceFault and per VoiceMisfit, found by its value.
#ifndef RANDOMSONG_VOICE_VOICE_TEXTS_H
#define RANDOMSONG_VOICE_VOICE_TEXTS_H

#include <string>

#include "common/text_language.h"
#include "voice/voice_file.h"

// Why the voice file called name cannot sing, as a sentence without its
// full stop ("the voice NAME is empty"); facts say what does not fit when
// fault is kVoiceUnfit. A fault without a row gets a general refusal.
std::string VoiceRefusal(const char* name, VoiceFault fault, const VoiceFacts& facts,
                         TextLanguage language);

// That the voice file called name passed the check but the engine could
// not load it.
std::string VoiceNotLoaded(const char* name, TextLanguage language);

#endif  // RANDOMSONG_VOICE_VOICE_TEXTS_H
