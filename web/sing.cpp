// The singer of the browser edition: the voice code of songgen compiled to
// sing.wasm, which web/voice-engine.js drives. The page hands it the voice
// file's bytes once, then a song file's bytes (random.mid, as the engine
// made it); the notes are read back from them as songgen's score is, and
// the song is sung one utterance at a time, in order, each utterance's
// samples encoded as the WAV holds them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "score/track_reader.h"
#include "voice/pitch_curve.h"
#include "voice/singer.h"
#include "voice/song_voice.h"
#include "voice/syllable_phonemes.h"
#include "voice/utterance_timing.h"
#include "voice/voice_file.h"
#include "voice/voice_texts.h"
#include "voice/wav_writer.h"

namespace {

// What the refusals call the voice: the page's own file.
constexpr char kVoiceName[] = "voice.htsvoice";

std::vector<std::uint8_t> g_voiceBytes;  // the page's voice file, until it is loaded
bool g_voiceLoaded;                      // the engine holds a voice
std::string g_voiceReason[kLanguageCount];  // why the last voice was not loaded, UTF-8
std::vector<std::uint8_t> g_songFile;    // the page's song file, while a song begins
SongScore g_score;                       // the song being sung, read from g_songFile
SongVoice g_song;                        // its utterances and where the singing is
std::uint8_t g_wavHeader[kWavHeaderSize];     // the header of its WAV
std::vector<std::int16_t> g_samples;     // the last utterance sung
std::vector<std::uint8_t> g_pcm;         // the same, as the WAV's bytes

}  // namespace

extern "C" {

// Room for size bytes of the voice file, which the page fills before
// rs_load_voice.
EMSCRIPTEN_KEEPALIVE std::uint8_t* rs_voice_buffer(std::uint32_t size) {
    g_voiceBytes.resize(size);
    return g_voiceBytes.data();
}

// Checks the bytes of rs_voice_buffer as songgen checks its voice file and
// loads those same bytes. Returns 1 when the voice is loaded, 0 when it is
// not, for the reason rs_voice_reason gives.
EMSCRIPTEN_KEEPALIVE int rs_load_voice() {
    ReleaseSinger();
    g_voiceLoaded = false;
    VoiceFacts facts = {};
    const auto size = static_cast<std::uint32_t>(g_voiceBytes.size());
    VoiceFault fault = size == 0 ? kVoiceEmpty : size > kVoiceMaxSize ? kVoiceTooLarge : kVoiceFit;
    if (fault == kVoiceFit) {
        fault = CheckVoiceBytes(g_voiceBytes.data(), size, kSungPhonemeNames, kSungPhonemeCount,
                                &facts);
    }
    g_voiceLoaded = fault == kVoiceFit && LoadSinger(g_voiceBytes.data(), size);
    std::vector<std::uint8_t>().swap(g_voiceBytes);  // the engine keeps what it loaded
    for (const TextLanguage language : {kEnglish, kJapanese}) {
        g_voiceReason[language] = g_voiceLoaded         ? ""
                                  : fault != kVoiceFit ? VoiceRefusal(kVoiceName, fault, facts, language)
                                                       : VoiceNotLoaded(kVoiceName, language);
    }
    return g_voiceLoaded ? 1 : 0;
}

// Why the last voice handed to rs_load_voice was not loaded, in language
// (a TextLanguage: 0 songgen's English, 1 the page's Japanese), UTF-8;
// empty once one is loaded or for no such language.
EMSCRIPTEN_KEEPALIVE const char* rs_voice_reason(int language) {
    if (language != kEnglish && language != kJapanese) return "";
    return g_voiceReason[language].c_str();
}

EMSCRIPTEN_KEEPALIVE int rs_default_octave() {
    return kDefaultOctave;
}

// Room for size bytes of a song file, which the page fills before
// rs_begin_song.
EMSCRIPTEN_KEEPALIVE std::uint8_t* rs_song_buffer(std::uint32_t size) {
    g_songFile.resize(size);
    return g_songFile.data();
}

// Begins the song of rs_song_buffer, composed in key, sung octave octaves
// away from its written pitch (kMinOctave to kMaxOctave). Returns its
// number of utterances, or -1 when no voice is loaded, the bytes are not a
// song file of this program's or octave is out of range.
EMSCRIPTEN_KEEPALIVE int rs_begin_song(int key, int octave) {
    const bool read = ReadSongFile(g_songFile.data(), static_cast<std::uint32_t>(g_songFile.size()), nullptr,
                                   static_cast<std::int8_t>(key), &g_score);
    std::vector<std::uint8_t>().swap(g_songFile);
    if (!g_voiceLoaded || !read || octave < kMinOctave || octave > kMaxOctave) return -1;
    if (!BeginSong(&g_song, &g_score, octave)) return -1;
    if (SongSampleCount(g_song) > kWavMaxSamples) return -1;
    PutWavHeader(g_wavHeader, SongSampleCount(g_song), kVoiceSamplingRate);
    return static_cast<int>(g_song.utteranceCount);
}

// The WAV header of the song begun: rs_wav_header_size bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* rs_wav_header() {
    return g_wavHeader;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t rs_wav_header_size() {
    return kWavHeaderSize;
}

// Samples a second, of the voice and its WAV.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_sample_rate() {
    return kVoiceSamplingRate;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t rs_song_samples() {
    return SongSampleCount(g_song);
}

// Note i of the song begun: the sample of the WAV where its onset falls,
// where its vowel starts. 0 past the last note.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_note_onset_sample(std::uint32_t i) {
    if (i >= g_score.noteCount) return 0;
    return static_cast<std::uint32_t>(FrameAt(g_score, g_score.notes[i].onset)) * kVoiceFramePeriod;
}

// Utterance i of the song begun: its first note (an index into the
// song's notes), its number of notes and of samples.
EMSCRIPTEN_KEEPALIVE std::uint32_t rs_utterance_first_note(std::uint32_t i) {
    return i < g_song.utteranceCount ? g_song.utterances[i].firstNote : 0;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t rs_utterance_note_count(std::uint32_t i) {
    return i < g_song.utteranceCount ? g_song.utterances[i].noteCount : 0;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t rs_utterance_samples(std::uint32_t i) {
    return i < g_song.utteranceCount ? UtteranceSampleCount(g_song, i) : 0;
}

// Sings the song's next utterance into rs_samples and rs_pcm. Returns its
// number, or -1 when all are sung or the engine failed (then the next call
// sings the one after it).
EMSCRIPTEN_KEEPALIVE int rs_sing_utterance() {
    const std::uint32_t i = g_song.nextUtterance;
    if (i >= g_song.utteranceCount) return -1;
    const std::uint32_t count = NextUtteranceSampleCount(g_song);
    g_samples.assign(count, 0);
    g_pcm.assign(std::size_t{count} * 2, 0);
    if (!SingUtterance(&g_song, g_samples.data())) return -1;
    PutWavSamples(g_pcm.data(), g_samples.data(), count);
    return static_cast<int>(i);
}

// The last utterance sung: its samples, and the same as the WAV's bytes
// (twice as many).
EMSCRIPTEN_KEEPALIVE const std::int16_t* rs_samples() {
    return g_samples.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* rs_pcm() {
    return g_pcm.data();
}

}  // extern "C"
