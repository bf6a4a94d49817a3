/*
 * Joins a subject, the voice and its name, to a predicate looked up by fault and language, and
 * returns the sentence as a new string. Only the fault for a voice that does not fit gets a second
 * part, which comes from the misfit table or, for the sampling rate and frame period, is built
 * from constants. The tables are searched by value, so the order of their rows does not matter,
 * but the order of the two texts within a row does.
 */
#include "voice/voice_texts.h"

namespace {

// What follows the voice's name, in each TextLanguage.
struct FaultWords {
    VoiceFault fault;
    const char* words[kLanguageCount];
};

// The kVoiceUnfit row ends in a colon because VoiceRefusal appends MisfitText to it; the other
// rows end the sentence themselves.
const FaultWords kFaultWords[] = {
    {kVoiceMissing, {"cannot be opened", "を開けません"}},
    {kVoiceEmpty, {"is empty", "は空です"}},
    {kVoiceTooLarge, {"is too large to be a voice", "は声にしては大きすぎます"}},
    {kVoiceNotAVoice, {"is not a voice (an .htsvoice file)", "は声のファイル（.htsvoice）ではありません"}},
    {kVoiceTruncated,
     {"is cut short (truncated): its header declares data past its end",
      "は途中で切れています：ヘッダーが、ファイルの終わりより先にデータがあると言っています"}},
    {kVoiceUnfit, {"cannot sing the song: ", "ではこの歌を歌えません："}},
    {kVoiceDamaged,
     {"is damaged: its trees, PDFs or windows do not hold together",
      "は壊れています：木、PDF、窓のどれかが食い違っています"}},
    {kVoiceNotAFile, {"is not a file (a folder, a pipe or a device)", "はファイルではありません（フォルダー、パイプ、デバイス）"}},
};

struct MisfitWords {
    VoiceMisfit misfit;
    const char* words[kLanguageCount];
};

// kMisfitRate has no row here, since its text holds numbers and RateMisfit puts it together at run
// time.
const MisfitWords kMisfitWords[] = {
    {kMisfitLabels,
     {"its labels are not in the Japanese full-context format",
      "ラベルが日本語のフルコンテキストの形式ではありません"}},
    {kMisfitPitch,
     {"its second stream is not a log F0 of one value with voicing",
      "二つ目のストリームが、有声か無声かを持つ一つの値の対数 F0 ではありません"}},
    {kMisfitPhoneme, {"it lacks a phoneme", "音素が足りません"}},
    {kMisfitSpectrum,
     {"its spectrum's GAMMA or ALPHA is out of range", "スペクトルの GAMMA か ALPHA が範囲の外です"}},
};

// The rate and frame the singer needs, from its own constants.
std::string RateMisfit(TextLanguage language) {
    const std::string rate = std::to_string(kVoiceSamplingRate);
    const std::string period = std::to_string(kVoiceFramePeriod);
    return language == kJapanese
               ? "標本化周波数かフレーム周期が " + rate + " Hz と " + period + " サンプルではありません"
               : "its sampling rate or frame period is not " + rate + " Hz and " + period + " samples";
}

// The voice called name as the subject of a sentence.
std::string Subject(const char* name, TextLanguage language) {
    // The closing space parts the name from the predicate, so no row starts with one: "the voice
    // a.htsvoice " + "is empty".
    return (language == kJapanese ? "声 " : "the voice ") + std::string(name) + " ";
}

const char* FaultText(VoiceFault fault, TextLanguage language) {
    for (const FaultWords& row : kFaultWords) {
        // language indexes words unchecked, so it must be a valid TextLanguage.
        if (row.fault == fault) return row.words[language];
    }
    return language == kJapanese ? "は使えません" : "cannot be used";
}

// What does not fit, with the phoneme it lacks in brackets.
std::string MisfitText(const VoiceFacts& facts, TextLanguage language) {
    // The general text stands unless the rate test or a row below replaces it.
    std::string text = language == kJapanese ? "合いません" : "it does not fit";
    if (facts.misfit == kMisfitRate) text = RateMisfit(language);
    for (const MisfitWords& row : kMisfitWords) {
        if (row.misfit == facts.misfit) text = row.words[language];
    }
    // The phoneme is added whatever the misfit is, so it must be an empty string when there is
    // none to name.
    if (facts.phoneme[0] == '\0') return text;
    return language == kJapanese ? text + "（" + facts.phoneme + "）" : text + " (" + facts.phoneme + ")";
}

}  // namespace

std::string VoiceRefusal(const char* name, VoiceFault fault, const VoiceFacts& facts,
                         TextLanguage language) {
    std::string text = Subject(name, language) + FaultText(fault, language);
    if (fault == kVoiceUnfit) text += MisfitText(facts, language);
    return text;
}

std::string VoiceNotLoaded(const char* name, TextLanguage language) {
    return Subject(name, language) +
           (language == kJapanese ? "は確かめられましたが、合成エンジンが読み込めませんでした"
                                  : "passed the check, but the engine could not load it");
}
