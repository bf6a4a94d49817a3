#include "voice/voice_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/winapi.h"

namespace {

constexpr std::uint32_t kHeaderMaxSize = 64u << 10;  // bytes before [DATA]; the voice has 974
constexpr std::uint32_t kMaxStreams = 3;
constexpr std::uint32_t kMaxStates = 64;
constexpr std::uint32_t kMaxWindows = 8;
constexpr std::size_t kKeyCapacity = 48;

struct Span {
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// The sections of the header, each the lines after its name.
struct Header {
    Span global;
    Span stream;
    Span position;
    Span data;
};

bool Equals(Span s, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(s.end - s.at) == n && std::memcmp(s.at, text, n) == 0;
}

// The next line of text, without its LF; empty lines are skipped, as the
// engine skips them. False at the end of text.
bool TakeLine(Span* text, Span* line) {
    while (text->at < text->end && *text->at == '\n') ++text->at;
    if (text->at == text->end) return false;
    const std::uint8_t* start = text->at;
    while (text->at < text->end && *text->at != '\n') ++text->at;
    *line = {start, text->at};
    if (text->at < text->end) ++text->at;
    return true;
}

// Every line of text shorter than the engine's line buffer.
bool LinesFit(Span text) {
    Span line = {};
    while (TakeLine(&text, &line)) {
        if (line.end - line.at >= static_cast<std::ptrdiff_t>(kVoiceLineCapacity)) return false;
    }
    return true;
}

// Reads lines up to the one that is name; section gets the lines before it.
bool TakeSection(Span* text, const char* name, Span* section) {
    section->at = text->at;
    Span line = {};
    while (TakeLine(text, &line)) {
        if (line.end - line.at >= static_cast<std::ptrdiff_t>(kVoiceLineCapacity)) return false;
        if (Equals(line, name)) {
            section->end = line.at;
            return true;
        }
    }
    return false;
}

// The four sections, or the fault: a file that starts as a voice but ends
// before its [DATA] is truncated.
VoiceFault TakeHeader(const std::uint8_t* bytes, std::uint32_t size, Header* h) {
    Span text = {bytes, bytes + std::min(size, kHeaderMaxSize)};
    Span line = {};
    if (!TakeLine(&text, &line) || !Equals(line, "[GLOBAL]")) return kVoiceNotAVoice;
    const bool whole = TakeSection(&text, "[STREAM]", &h->global) &&
                       TakeSection(&text, "[POSITION]", &h->stream) &&
                       TakeSection(&text, "[DATA]", &h->position);
    if (!whole) return size < kHeaderMaxSize && LinesFit({bytes, bytes + size}) ? kVoiceTruncated
                                                                               : kVoiceNotAVoice;
    h->data = {text.at, bytes + size};
    return kVoiceFit;
}

bool FindValue(Span section, const char* key, Span* value) {
    const std::size_t n = std::strlen(key);
    Span line = {};
    while (TakeLine(&section, &line)) {
        if (static_cast<std::size_t>(line.end - line.at) > n && std::memcmp(line.at, key, n) == 0 &&
            line.at[n] == ':') {
            *value = {line.at + n + 1, line.end};
            return true;
        }
    }
    return false;
}

// A decimal number of at most 9 digits, no sign or space, ending where
// text ends or at stop; text moves past it.
bool TakeNumber(Span* text, char stop, std::uint32_t* value) {
    *value = 0;
    int digits = 0;
    while (text->at < text->end && *text->at != stop) {
        const std::uint8_t c = *text->at++;
        if (c < '0' || c > '9' || ++digits > 9) return false;
        *value = *value * 10 + (c - '0');
    }
    return digits > 0;
}

bool FindNumber(Span section, const char* key, std::uint32_t* value) {
    Span text = {};
    return FindValue(section, key, &text) && TakeNumber(&text, '\0', value);
}

// A position's value: ranges "first-last" joined by commas, each inside
// the data and, for the text parts of a voice (trees and windows), made of
// lines the engine's buffer holds. count receives the number of ranges.
VoiceFault CheckRanges(Span value, Span data, bool text, std::uint32_t* count) {
    const auto dataSize = static_cast<std::uint32_t>(data.end - data.at);
    *count = 0;
    while (value.at < value.end) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        Span item = {value.at, std::find(value.at, value.end, ',')};
        value.at = item.end < value.end ? item.end + 1 : item.end;
        if (!TakeNumber(&item, '-', &first) || item.at == item.end) return kVoiceNotAVoice;
        ++item.at;
        if (!TakeNumber(&item, '\0', &last) || last < first) return kVoiceNotAVoice;
        if (last >= dataSize) return kVoiceTruncated;
        if (text && !LinesFit({data.at + first, data.at + last + 1})) return kVoiceNotAVoice;
        ++*count;
    }
    return *count > 0 ? kVoiceFit : kVoiceNotAVoice;
}

// Every line of [POSITION] is a key with ranges inside the data.
VoiceFault CheckPositions(const Header& h) {
    Span section = h.position;
    Span line = {};
    while (TakeLine(&section, &line)) {
        const std::uint8_t* colon = std::find(line.at, line.end, ':');
        if (colon == line.end) return kVoiceNotAVoice;
        const Span key = {line.at, colon};
        static const char kTree[] = "TREE";
        static const char kWindow[] = "WIN";
        const bool text = std::search(key.at, key.end, kTree, kTree + 4) != key.end ||
                          std::search(key.at, key.end, kWindow, kWindow + 3) != key.end;
        std::uint32_t count = 0;
        const VoiceFault fault = CheckRanges({colon + 1, line.end}, h.data, text, &count);
        if (fault != kVoiceFit) return fault;
    }
    return kVoiceFit;
}

bool MakeKey(char* key, const char* kind, Span stream) {
    const std::size_t kindSize = std::strlen(kind);
    const auto nameSize = static_cast<std::size_t>(stream.end - stream.at);
    if (kindSize + nameSize + 3 > kKeyCapacity) return false;
    std::memcpy(key, kind, kindSize);
    key[kindSize] = '[';
    std::memcpy(key + kindSize + 1, stream.at, nameSize);
    std::memcpy(key + kindSize + 1 + nameSize, "]", 2);
    return true;
}

// The ranges of key (KIND[stream]) in [POSITION]: present, inside the
// data, and count of them unless count is 0.
VoiceFault CheckStreamPart(const Header& h, const char* kind, Span stream, std::uint32_t count) {
    char key[kKeyCapacity];
    Span value = {};
    if (!MakeKey(key, kind, stream) || !FindValue(h.position, key, &value)) return kVoiceNotAVoice;
    std::uint32_t found = 0;
    const VoiceFault fault = CheckRanges(value, h.data, false, &found);
    if (fault != kVoiceFit) return fault;
    return count == 0 || found == count ? kVoiceFit : kVoiceNotAVoice;
}

// One stream of STREAM_TYPE, index i: its sizes in [STREAM], its parts in
// [POSITION]; the second one is the log F0 the singer writes.
VoiceFault CheckStream(const Header& h, Span stream, std::uint32_t i, VoiceFacts* facts) {
    char key[kKeyCapacity];
    std::uint32_t length = 0;
    std::uint32_t msd = 0;
    std::uint32_t windows = 0;
    const bool sized = MakeKey(key, "VECTOR_LENGTH", stream) && FindNumber(h.stream, key, &length) &&
                       MakeKey(key, "IS_MSD", stream) && FindNumber(h.stream, key, &msd) &&
                       MakeKey(key, "NUM_WINDOWS", stream) && FindNumber(h.stream, key, &windows);
    if (!sized || length == 0 || windows == 0 || windows > kMaxWindows) return kVoiceNotAVoice;
    for (const VoiceFault fault : {CheckStreamPart(h, "STREAM_WIN", stream, windows),
                                   CheckStreamPart(h, "STREAM_PDF", stream, 1),
                                   CheckStreamPart(h, "STREAM_TREE", stream, 1)}) {
        if (fault != kVoiceFit) return fault;
    }
    if (i == 1 && (!Equals(stream, "LF0") || length != 1 || msd != 1)) {
        facts->misfit = kMisfitPitch;
        return kVoiceUnfit;
    }
    return kVoiceFit;
}

VoiceFault CheckStreams(const Header& h, VoiceFacts* facts) {
    Span types = {};
    if (!FindValue(h.global, "STREAM_TYPE", &types)) return kVoiceNotAVoice;
    std::uint32_t i = 0;
    while (types.at < types.end) {
        const Span name = {types.at, std::find(types.at, types.end, ',')};
        types.at = name.end < types.end ? name.end + 1 : name.end;
        if (name.at == name.end || i >= kMaxStreams) return kVoiceNotAVoice;
        const VoiceFault fault = CheckStream(h, name, i++, facts);
        if (fault != kVoiceFit) return fault;
    }
    return i == facts->streamCount ? kVoiceFit : kVoiceNotAVoice;
}

VoiceFault CheckGlobal(const Header& h, VoiceFacts* facts) {
    Span format = {};
    if (!FindNumber(h.global, "SAMPLING_FREQUENCY", &facts->samplingRate) ||
        !FindNumber(h.global, "FRAME_PERIOD", &facts->framePeriod) ||
        !FindNumber(h.global, "NUM_STATES", &facts->stateCount) ||
        !FindNumber(h.global, "NUM_STREAMS", &facts->streamCount) ||
        !FindValue(h.global, "FULLCONTEXT_FORMAT", &format) || facts->stateCount == 0 ||
        facts->stateCount > kMaxStates || facts->streamCount < 2 || facts->streamCount > kMaxStreams) {
        return kVoiceNotAVoice;
    }
    if (facts->samplingRate != kVoiceSamplingRate || facts->framePeriod != kVoiceFramePeriod) {
        facts->misfit = kMisfitRate;
    } else if (!Equals(format, "HTS_TTS_JPN")) {
        facts->misfit = kMisfitLabels;
    }
    return facts->misfit != kMisfitNone ? kVoiceUnfit : kVoiceFit;
}

// Each phoneme is asked about in the duration tree ("*^a-*"), which
// decides every phoneme's length first.
VoiceFault CheckPhonemes(const Header& h, const char* const* phonemes, std::size_t count,
                         VoiceFacts* facts) {
    Span value = {};
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!FindValue(h.position, "DURATION_TREE", &value) || !TakeNumber(&value, '-', &first) ||
        value.at == value.end) {
        return kVoiceNotAVoice;
    }
    ++value.at;
    // CheckPositions has held this range to the data already; the read
    // below stays bounded where it happens all the same.
    if (!TakeNumber(&value, ',', &last) || h.data.at + last >= h.data.end) return kVoiceNotAVoice;
    const Span tree = {h.data.at + first, h.data.at + last + 1};
    for (std::size_t i = 0; i < count; ++i) {
        char pattern[sizeof facts->phoneme + 2] = "^";
        const std::size_t n = std::strlen(phonemes[i]);
        facts->misfit = kMisfitPhoneme;
        if (n + 1 > sizeof facts->phoneme) return kVoiceUnfit;
        std::memcpy(pattern + 1, phonemes[i], n);
        pattern[n + 1] = '-';
        if (std::search(tree.at, tree.end, pattern, pattern + n + 2) == tree.end) {
            std::memcpy(facts->phoneme, phonemes[i], n + 1);
            return kVoiceUnfit;
        }
    }
    facts->misfit = kMisfitNone;
    return kVoiceFit;
}

}  // namespace

VoiceFault CheckVoiceBytes(const std::uint8_t* bytes, std::uint32_t size,
                           const char* const* phonemes, std::size_t count, VoiceFacts* facts) {
    *facts = VoiceFacts{};
    if (size == 0) return kVoiceEmpty;
    Header h = {};
    VoiceFault fault = TakeHeader(bytes, size, &h);
    if (fault != kVoiceFit) return fault;
    facts->dataOffset = static_cast<std::uint32_t>(h.data.at - bytes);
    fault = CheckPositions(h);
    if (fault == kVoiceFit) fault = CheckGlobal(h, facts);
    if (fault == kVoiceFit) fault = CheckStreams(h, facts);
    if (fault == kVoiceFit) fault = CheckPhonemes(h, phonemes, count, facts);
    return fault;
}

std::uint8_t* ReadVoiceFile(const char* name, std::uint32_t* size, VoiceFault* fault) {
    *size = 0;
    HANDLE file = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *fault = kVoiceMissing;
        return nullptr;
    }
    DWORD high = 0;
    const DWORD length = GetFileSize(file, &high);
    *fault = length == INVALID_FILE_SIZE ? kVoiceMissing
             : length == 0 && high == 0  ? kVoiceEmpty
             : high != 0 || length > kVoiceMaxSize ? kVoiceTooLarge
                                                   : kVoiceFit;
    auto* bytes = *fault == kVoiceFit ? static_cast<std::uint8_t*>(std::malloc(length)) : nullptr;
    DWORD done = 0;
    if (bytes != nullptr && (!ReadFile(file, bytes, length, &done, nullptr) || done != length)) {
        std::free(bytes);
        bytes = nullptr;
    }
    CloseHandle(file);
    if (bytes == nullptr && *fault == kVoiceFit) *fault = kVoiceMissing;
    if (bytes != nullptr) *size = length;
    return bytes;
}
