#include "voice/song_voice.h"

#include <algorithm>
#include <cstdlib>

#include "voice/labels.h"
#include "voice/pitch_curve.h"
#include "voice/singer.h"
#include "voice/utterance_phonemes.h"
#include "voice/voice_file.h"
#include "voice/vowel_levels.h"

namespace {

constexpr std::size_t kTimeCapacity = 32;  // "START END " in units of 100 ns
constexpr std::size_t kLineCapacity = kTimeCapacity + kContextLabelCapacity;
constexpr std::int64_t kUnitsPerFrame = std::int64_t{kVoiceFrameMicroseconds} * 10;  // 100 ns units

// What one utterance needs while it is sung, in one allocation each.
struct Work {
    std::size_t phonemeCount;  // phonemes without the two sil
    std::size_t lineCount;     // labels: the phonemes and the two sil
    SungPhoneme* phonemes;
    char* text;                // lineCount slots of kLineCapacity bytes
    char** lines;              // each label, untimed or timed, inside its slot
    std::uint32_t* predicted;  // frames of each label by the voice's own durations
    std::int32_t* starts;      // first frame of each label, and the utterance's end
    bool* voiced;              // each label sings on its note throughout
    bool* breathed;            // each label is a voiceless consonant, unvoiced throughout
    double* logF0;             // per frame
    double* samples;           // per sample, on the engine's scale
    double* scratch;           // per sample, for the vowels' gains and the sound's limiter
};

void FreeWork(Work* w) {
    std::free(w->phonemes);
    std::free(w->text);
    std::free(w->lines);
    std::free(w->predicted);
    std::free(w->starts);
    std::free(w->voiced);
    std::free(w->breathed);
    std::free(w->logF0);
    std::free(w->samples);
    std::free(w->scratch);
}

bool AllocateWork(Work* w, const Utterance& u) {
    const std::size_t capacity = kMaxPhonemesPerSyllable * u.noteCount;
    const std::size_t lines = capacity + 2;
    const auto frames = static_cast<std::size_t>(u.end - u.begin);
    w->phonemes = static_cast<SungPhoneme*>(std::malloc(capacity * sizeof(SungPhoneme)));
    w->text = static_cast<char*>(std::malloc(lines * kLineCapacity));
    w->lines = static_cast<char**>(std::malloc(lines * sizeof(char*)));
    w->predicted = static_cast<std::uint32_t*>(std::malloc(lines * sizeof(std::uint32_t)));
    w->starts = static_cast<std::int32_t*>(std::malloc((lines + 1) * sizeof(std::int32_t)));
    w->voiced = static_cast<bool*>(std::malloc(lines * sizeof(bool)));
    w->breathed = static_cast<bool*>(std::malloc(lines * sizeof(bool)));
    w->logF0 = static_cast<double*>(std::malloc(frames * sizeof(double)));
    w->samples = static_cast<double*>(std::malloc(frames * kVoiceFramePeriod * sizeof(double)));
    w->scratch = static_cast<double*>(std::malloc(frames * kVoiceFramePeriod * sizeof(double)));
    return w->phonemes != nullptr && w->text != nullptr && w->lines != nullptr &&
           w->predicted != nullptr && w->starts != nullptr && w->voiced != nullptr && w->breathed != nullptr && w->logF0 != nullptr &&
           w->samples != nullptr && w->scratch != nullptr;
}

// The untimed labels, each in its slot after room for its times.
void PutUntimedLabels(Work* w) {
    for (std::size_t i = 0; i < w->lineCount; ++i) {
        char* label = w->text + i * kLineCapacity + kTimeCapacity;
        PutContextLabel(label, w->phonemes, w->phonemeCount, i);
        w->lines[i] = label;
    }
}

// value in decimal followed by a space at the end of the kTimeCapacity
// bytes before end; returns where it starts.
char* PutTimeBefore(char* end, std::int64_t value) {
    *--end = ' ';
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    return end;
}

// Each label's times, relative to the utterance's first frame, written
// just before it: label i spans starts[i] to starts[i + 1].
void PutTimes(Work* w, std::int32_t begin) {
    for (std::size_t i = 0; i < w->lineCount; ++i) {
        char* label = w->text + i * kLineCapacity + kTimeCapacity;
        char* at = PutTimeBefore(label, (w->starts[i + 1] - begin) * kUnitsPerFrame);
        w->lines[i] = PutTimeBefore(at, (w->starts[i] - begin) * kUnitsPerFrame);
    }
}

// The frames of every label: the sil from the utterance's span's start,
// the phonemes where PlacePhonemes puts them, the sil up to the span's end;
// each label at least a frame after the one before.
void PlaceLabels(const SongVoice& song, const Utterance& u, Work* w) {
    w->starts[0] = u.begin;
    PlacePhonemes(*song.score, u, w->phonemes, w->phonemeCount, w->predicted + 1, w->starts + 1);
    w->starts[w->lineCount] = u.end;
    for (std::size_t i = 1; i <= w->lineCount; ++i) {
        w->starts[i] = std::max(w->starts[i], w->starts[i - 1] + 1);
    }
}

bool Render(const SongVoice& song, const Utterance& u, Work* w) {
    w->phonemeCount = PutUtterancePhonemes(w->phonemes, kMaxPhonemesPerSyllable * u.noteCount,
                                        &song.score->notes[u.firstNote], u.noteCount);
    w->lineCount = w->phonemeCount + 2;
    PutUntimedLabels(w);
    // The sil at each end is left as the voice says; the vowels sing.
    for (std::size_t i = 0; i < w->lineCount; ++i) {
        const bool phoneme = i > 0 && i <= w->phonemeCount;
        w->voiced[i] = phoneme && (w->phonemes[i - 1].role == kVowel || w->phonemes[i - 1].role == kHold);
        w->breathed[i] = phoneme && w->phonemes[i - 1].role == kConsonant && IsVoicelessConsonant(w->phonemes[i - 1].name);
    }
    if (!PredictFrames(w->lines, w->lineCount, w->predicted)) return false;
    PlaceLabels(song, u, w);
    if (w->starts[w->lineCount] != u.end) return false;  // too many labels for the span
    PutTimes(w, u.begin);
    PutPitchCurve(w->logF0, *song.score, u, song.octave, song.seed);
    const auto frames = static_cast<std::uint32_t>(u.end - u.begin);
    if (!RenderLabels(w->lines, w->voiced, w->breathed, w->lineCount, w->logF0, frames, w->samples)) return false;
    EvenVowelLevels(w->samples, frames, w->starts, u.begin, w->voiced, w->lineCount, w->scratch);
    return true;
}

// The frames of u that the song keeps: none before 0 or past its end.
std::int32_t KeptBegin(const SongVoice& song, const Utterance& u) {
    return std::clamp(u.begin, 0, song.songFrames);
}

std::int32_t KeptEnd(const SongVoice& song, const Utterance& u) {
    return std::clamp(u.end, 0, song.songFrames);
}

}  // namespace

bool BeginSong(SongVoice* song, const SongScore* score, int octave) {
    song->score = score;
    song->octave = octave;
    song->songFrames = score->complete ? SongFrames(*score) : 0;
    song->utteranceCount = score->complete ? SplitUtterances(*score, song->utterances) : 0;
    song->nextUtterance = 0;
    song->sound = StartSound();
    song->seed = PitchSeed(*score);
    return song->utteranceCount > 0;
}

std::uint32_t SongSampleCount(const SongVoice& song) {
    return static_cast<std::uint32_t>(song.songFrames) * kVoiceFramePeriod;
}

std::uint32_t UtteranceSampleCount(const SongVoice& song, std::uint32_t i) {
    const Utterance& u = song.utterances[i];
    return static_cast<std::uint32_t>(KeptEnd(song, u) - KeptBegin(song, u)) * kVoiceFramePeriod;
}

std::uint32_t NextUtteranceSampleCount(const SongVoice& song) {
    return song.nextUtterance < song.utteranceCount ? UtteranceSampleCount(song, song.nextUtterance) : 0;
}

bool SingUtterance(SongVoice* song, std::int16_t* out) {
    if (song->nextUtterance >= song->utteranceCount) return false;
    const Utterance& u = song->utterances[song->nextUtterance++];
    Work w = {};
    const bool sung = AllocateWork(&w, u) && Render(*song, u, &w);
    if (sung) {
        const auto skipped = static_cast<std::size_t>(KeptBegin(*song, u) - u.begin) * kVoiceFramePeriod;
        const std::size_t kept = static_cast<std::size_t>(KeptEnd(*song, u) - KeptBegin(*song, u)) * kVoiceFramePeriod;
        PutSound(&song->sound, w.samples + skipped, kept, w.scratch, out);
    }
    FreeWork(&w);
    return sung;
}
