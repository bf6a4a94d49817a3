// A .htsvoice file checked by a bounded walk over its bytes before the
// engine, which trusts its input, loads it: its text header ([GLOBAL],
// [STREAM], [POSITION] up to [DATA]), the byte ranges of the data that the
// header declares, what the engine reads of that data without checking it
// (each model's trees and PDFs, the windows, the option lines: see
// voice/voice_models.h), and whether the voice fits the singer: its
// sampling rate and frame period, a log-F0 stream where the singer writes
// the pitch, and the phonemes the labels name.
#ifndef RANDOMSONG_VOICE_VOICE_FILE_H
#define RANDOMSONG_VOICE_VOICE_FILE_H

#include <cstddef>
#include <cstdint>

enum VoiceFault : std::uint8_t {
    kVoiceFit,        // the engine may load it
    kVoiceMissing,    // the file cannot be opened or read
    kVoiceEmpty,      // 0 bytes
    kVoiceTooLarge,   // over kVoiceMaxSize bytes
    kVoiceNotAVoice,  // no header of a voice, or a header out of shape
    kVoiceTruncated,  // a declared range of data ends past the file's end
    kVoiceUnfit,      // a voice, but not one the singer can sing with
    kVoiceDamaged,    // a voice whose trees, PDFs or windows the engine would misread
    kVoiceNotAFile,   // a folder, a pipe or a device
};

constexpr std::uint32_t kVoiceMaxSize = 64u << 20;     // bytes; the bundled voice has 1.17 MB
constexpr std::uint32_t kVoiceSamplingRate = 48000;    // samples a second, the WAV's rate
constexpr std::uint32_t kVoiceFramePeriod = 240;       // samples a frame: 5 ms
constexpr std::uint32_t kVoiceFrameMicroseconds =      // 5000
    static_cast<std::uint32_t>(std::uint64_t{kVoiceFramePeriod} * 1000000 / kVoiceSamplingRate);
constexpr std::uint32_t kVoiceLineCapacity = 1024;     // the engine's buffer for one text line

// What does not fit in a voice that is kVoiceUnfit.
enum VoiceMisfit : std::uint8_t {
    kMisfitNone,
    kMisfitRate,      // its sampling rate or frame period is not the singer's
    kMisfitLabels,    // its labels are not the Japanese full-context ones
    kMisfitPitch,     // its second stream is not a log F0 with voicing
    kMisfitPhoneme,   // it lacks the phoneme named in VoiceFacts::phoneme
    kMisfitSpectrum,  // its spectrum's GAMMA or ALPHA is out of the vocoder's range
};

// What the walk found; misfit says what does not fit when the fault is
// kVoiceUnfit, and kMisfitNone otherwise.
struct VoiceFacts {
    std::uint32_t samplingRate;
    std::uint32_t framePeriod;
    std::uint32_t stateCount;   // states per phoneme
    std::uint32_t streamCount;  // 2 or 3: spectrum, log F0 and perhaps low-pass filter
    std::uint32_t dataOffset;   // bytes before the data, "[DATA]\n" included
    VoiceMisfit misfit;
    char phoneme[8];            // the first phoneme the voice lacks, terminated
};

// Checks the size bytes of a voice file, and that the voice knows each of
// the count phonemes (terminated names). Every read is bounded by size.
VoiceFault CheckVoiceBytes(const std::uint8_t* bytes, std::uint32_t size,
                           const char* const* phonemes, std::size_t count, VoiceFacts* facts);

// The bytes of the file name in a buffer the caller releases with
// std::free, *size their count; null with *fault set when the file is
// missing, not a file, empty, over kVoiceMaxSize bytes or cannot be read
// whole. The file is opened for reading shared with other readers.
std::uint8_t* ReadVoiceFile(const char* name, std::uint32_t* size, VoiceFault* fault);

// ReadVoiceFile, then CheckVoiceBytes on the bytes read: the bytes of a
// voice that fits, for LoadSinger, or null with *fault (and *facts) saying
// why not.
std::uint8_t* ReadCheckedVoice(const char* name, const char* const* phonemes, std::size_t count,
                               std::uint32_t* size, VoiceFault* fault, VoiceFacts* facts);

#endif  // RANDOMSONG_VOICE_VOICE_FILE_H
