#include "voice/voice_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/winapi.h"
#include "voice/voice_models.h"

namespace {

// Also limits the search for the section names: a [DATA] line beyond this many bytes is not found.
constexpr std::uint32_t kHeaderMaxSize = 64u << 10;  // bytes before [DATA]; the voice has 974
constexpr std::uint32_t kMaxStreams = 3;
constexpr std::uint32_t kMaxStates = 64;
constexpr std::uint32_t kMaxWindows = 8;
// Holds KIND[stream] with its terminator: VECTOR_LENGTH, the longest kind, leaves 32 bytes for the
// stream's name.
constexpr std::size_t kKeyCapacity = 48;

// A borrowed stretch of bytes from at up to, but not including, end. It has no terminator, so
// string functions must not be run on it.
struct Span {
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// The sections of the header, each the lines after its name.
struct Header {
    Span global;
    Span stream;
    Span position;
    // From the byte after the [DATA] line to the end of the file; offsets in [POSITION] count from
    // here.
    Span data;
};

// The lengths are compared first, so a mere prefix does not match and memcmp stays inside the
// span.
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
    // Steps over the LF; the last line may end without one.
    if (text->at < text->end) ++text->at;
    return true;
}

// Every line of text shorter than the engine's line buffer.
bool LinesFit(Span text) {
    Span line = {};
    while (TakeLine(&text, &line)) {
        // The longest line let through has kVoiceLineCapacity - 1 bytes.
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
            // The section stops where the name's line starts, while text already stands after that
            // line, ready for the next section.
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
    // Truncated needs a file shorter than the header limit whose lines all fit. A longer file had
    // its full 64 KiB searched without success, so it is no voice at all.
    if (!whole) return size < kHeaderMaxSize && LinesFit({bytes, bytes + size}) ? kVoiceTruncated
                                                                               : kVoiceNotAVoice;
    // The data runs to the real end of the file, not to the header limit used for the search.
    h->data = {text.at, bytes + size};
    return kVoiceFit;
}

// The number of lines "key:value" of section, and in value the last one's
// value, the one the engine takes.
int CountValues(Span section, const char* key, Span* value) {
    const std::size_t n = std::strlen(key);
    Span line = {};
    int found = 0;
    while (TakeLine(&section, &line)) {
        if (static_cast<std::size_t>(line.end - line.at) > n && std::memcmp(line.at, key, n) == 0 &&
            line.at[n] == ':') {
            *value = {line.at + n + 1, line.end};
            ++found;
        }
    }
    return found;
}

// The value of the one line "key:value" of section; false when there is
// none or more than one.
bool FindValue(Span section, const char* key, Span* value) {
    return CountValues(section, key, value) == 1;
}

// A decimal number of at most 9 digits, no sign or space, ending where
// text ends or at stop; text moves past it.
bool TakeNumber(Span* text, char stop, std::uint32_t* value) {
    *value = 0;
    // Leading zeros count as digits too. Nine digits give at most 999999999, which cannot overflow
    // 32 bits.
    int digits = 0;
    while (text->at < text->end && *text->at != stop) {
        const std::uint8_t c = *text->at++;
        if (c < '0' || c > '9' || ++digits > 9) return false;
        *value = *value * 10 + (c - '0');
    }
    // An empty number fails. On success text stands at the stop character, not after it: "12-40"
    // with stop '-' gives 12 and leaves "-40".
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
    // With 20 bytes of data, "0-9,10-19" passes with a count of 2; with 19 bytes the second range
    // makes the voice truncated.
    while (value.at < value.end) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        Span item = {value.at, std::find(value.at, value.end, ',')};
        value.at = item.end < value.end ? item.end + 1 : item.end;
        // Nothing left after the first number means that the '-' is absent.
        if (!TakeNumber(&item, '-', &first) || item.at == item.end) return kVoiceNotAVoice;
        ++item.at;
        if (!TakeNumber(&item, '\0', &last) || last < first) return kVoiceNotAVoice;
        // last is the offset of the range's final byte, so it must be below the size. The header
        // is well formed here but promises more data than the file has.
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
        // The key only has to contain the word, so DURATION_TREE and STREAM_WIN[...] both count as
        // text. Other parts, such as STREAM_PDF, may hold long runs without an LF and are checked
        // for their range alone.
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
    // The 3 is for the two brackets and the terminator: IS_MSD and LF0 make "IS_MSD[LF0]", 6 + 3 +
    // 3 = 12 bytes.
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
    // No line check is asked for, since CheckPositions has already made it for the trees and
    // windows.
    const VoiceFault fault = CheckRanges(value, h.data, false, &found);
    if (fault != kVoiceFit) return fault;
    return count == 0 || found == count ? kVoiceFit : kVoiceNotAVoice;
}

// Range index (0 first) of the [POSITION] value of key, as bytes of the
// data; false when there is no such range inside the data.
bool PartBytes(const Header& h, const char* key, std::uint32_t index, VoiceBytes* bytes) {
    Span value = {};
    if (!FindValue(h.position, key, &value)) return false;
    const auto dataSize = static_cast<std::uint32_t>(h.data.end - h.data.at);
    for (std::uint32_t i = 0; value.at < value.end; ++i) {
        Span item = {value.at, std::find(value.at, value.end, ',')};
        value.at = item.end < value.end ? item.end + 1 : item.end;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (!TakeNumber(&item, '-', &first) || item.at == item.end) return false;
        ++item.at;
        if (!TakeNumber(&item, '\0', &last) || last < first || last >= dataSize) return false;
        if (i == index) {
            *bytes = {h.data.at + first, h.data.at + last + 1};
            return true;
        }
    }
    return false;
}

// The bytes of KIND[stream]'s range index, or none (at == end) when the
// voice has no such line.
bool StreamPartBytes(const Header& h, const char* kind, Span stream, std::uint32_t index, VoiceBytes* bytes) {
    char key[kKeyCapacity];
    *bytes = {h.data.at, h.data.at};
    return MakeKey(key, kind, stream) && PartBytes(h, key, index, bytes);
}

// A flag of [STREAM] for stream, "0" or "1"; false when it is neither, or
// when it is missing and required.
bool FindFlag(const Header& h, const char* kind, Span stream, bool required, bool* flag) {
    char key[kKeyCapacity];
    Span value = {};
    *flag = false;
    if (!MakeKey(key, kind, stream)) return false;
    const int lines = CountValues(h.stream, key, &value);
    if (lines == 0) return !required;
    *flag = Equals(value, "1");
    return lines == 1 && (*flag || Equals(value, "0"));
}

// What [STREAM] says of one stream.
struct StreamSizes {
    std::uint32_t length;   // values a frame
    std::uint32_t windows;
    bool msd;               // with voicing
    bool gv;                // with a global variance model
};

bool ReadStreamSizes(const Header& h, Span stream, StreamSizes* z) {
    char key[kKeyCapacity];
    return MakeKey(key, "VECTOR_LENGTH", stream) && FindNumber(h.stream, key, &z->length) &&
           MakeKey(key, "NUM_WINDOWS", stream) && FindNumber(h.stream, key, &z->windows) &&
           FindFlag(h, "IS_MSD", stream, true, &z->msd) && FindFlag(h, "USE_GV", stream, false, &z->gv) &&
           z->length != 0 && z->windows != 0 && z->windows <= kMaxWindows;
}

// The windows, trees and PDFs of a stream, and of its GV when it has one,
// as the engine will read them for a voice of states states.
bool StreamModelsHold(const Header& h, Span stream, const StreamSizes& z, std::uint32_t states) {
    VoiceBytes tree = {};
    VoiceBytes pdf = {};
    for (std::uint32_t w = 0; w < z.windows; ++w) {
        if (!StreamPartBytes(h, "STREAM_WIN", stream, w, &pdf) || !CheckWindow(pdf)) return false;
    }
    if (!StreamPartBytes(h, "STREAM_TREE", stream, 0, &tree) || !StreamPartBytes(h, "STREAM_PDF", stream, 0, &pdf) ||
        !CheckModel(tree, pdf, {z.length, z.windows, z.msd, states})) {
        return false;
    }
    if (!z.gv) return true;
    StreamPartBytes(h, "GV_TREE", stream, 0, &tree);
    return StreamPartBytes(h, "GV_PDF", stream, 0, &pdf) && CheckModel(tree, pdf, {z.length, 1, false, 1});
}

// One stream of STREAM_TYPE, index i: its sizes in [STREAM], its parts in
// [POSITION] and what they hold; the first one's OPTION line, which the
// engine reads; the second one is the log F0 the singer writes.
VoiceFault CheckStream(const Header& h, Span stream, std::uint32_t i, VoiceFacts* facts) {
    char key[kKeyCapacity];
    StreamSizes z = {};
    Span option = {};
    if (!ReadStreamSizes(h, stream, &z)) return kVoiceNotAVoice;
    for (const VoiceFault fault : {CheckStreamPart(h, "STREAM_WIN", stream, z.windows),
                                   CheckStreamPart(h, "STREAM_PDF", stream, 1),
                                   CheckStreamPart(h, "STREAM_TREE", stream, 1)}) {
        if (fault != kVoiceFit) return fault;
    }
    if (i == 0 && (!MakeKey(key, "OPTION", stream) || !FindValue(h.stream, key, &option))) return kVoiceNotAVoice;
    if (i == 0 && !CheckSpectrumOption({option.at, option.end})) {
        facts->misfit = kMisfitSpectrum;
        return kVoiceUnfit;
    }
    if (i == 1 && (!Equals(stream, "LF0") || z.length != 1 || !z.msd)) {
        facts->misfit = kMisfitPitch;
        return kVoiceUnfit;
    }
    return StreamModelsHold(h, stream, z, facts->stateCount) ? kVoiceFit : kVoiceDamaged;
}

VoiceFault CheckStreams(const Header& h, VoiceFacts* facts) {
    Span types = {};
    if (!FindValue(h.global, "STREAM_TYPE", &types)) return kVoiceNotAVoice;
    std::uint32_t i = 0;
    Span names[kMaxStreams] = {};
    while (types.at < types.end) {
        const Span name = {types.at, std::find(types.at, types.end, ',')};
        types.at = name.end < types.end ? name.end + 1 : name.end;
        if (name.at == name.end || i >= kMaxStreams) return kVoiceNotAVoice;
        // The engine finds a stream's lines by its name: the first of two
        // alike would take them all.
        for (std::uint32_t k = 0; k < i; ++k) {
            if (std::equal(name.at, name.end, names[k].at, names[k].end)) return kVoiceNotAVoice;
        }
        names[i] = name;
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
    Span gvOff = {};
    const int gvOffLines = CountValues(h.global, "GV_OFF_CONTEXT", &gvOff);
    if (gvOffLines > 1 || (gvOffLines == 1 && !CheckGvOffContext({gvOff.at, gvOff.end}))) return kVoiceNotAVoice;
    if (facts->samplingRate != kVoiceSamplingRate || facts->framePeriod != kVoiceFramePeriod) {
        facts->misfit = kMisfitRate;
    } else if (!Equals(format, "HTS_TTS_JPN")) {
        facts->misfit = kMisfitLabels;
    }
    return facts->misfit != kMisfitNone ? kVoiceUnfit : kVoiceFit;
}

// The duration model: a value for each state in each PDF.
VoiceFault CheckDuration(const Header& h, std::uint32_t states) {
    VoiceBytes tree = {};
    VoiceBytes pdf = {};
    if (!PartBytes(h, "DURATION_TREE", 0, &tree) || !PartBytes(h, "DURATION_PDF", 0, &pdf)) return kVoiceNotAVoice;
    return CheckModel(tree, pdf, {states, 1, false, 1}) ? kVoiceFit : kVoiceDamaged;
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
    if (fault == kVoiceFit) fault = CheckDuration(h, facts->stateCount);
    if (fault == kVoiceFit) fault = CheckPhonemes(h, phonemes, count, facts);
    return fault;
}

std::uint8_t* ReadVoiceFile(const char* name, std::uint32_t* size, VoiceFault* fault) {
    *size = 0;
    // Read-only and shared with other readers: any number of programs may
    // sing with one voice at once.
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD attributes = file == INVALID_HANDLE_VALUE ? GetFileAttributesA(name) : 0;
    const bool notAFile = file == INVALID_HANDLE_VALUE
                              ? attributes != INVALID_FILE_ATTRIBUTES &&
                                    (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0
                              : GetFileType(file) != FILE_TYPE_DISK;
    if (file == INVALID_HANDLE_VALUE || notAFile) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        *fault = notAFile ? kVoiceNotAFile : kVoiceMissing;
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

std::uint8_t* ReadCheckedVoice(const char* name, const char* const* phonemes, std::size_t count,
                               std::uint32_t* size, VoiceFault* fault, VoiceFacts* facts) {
    *facts = VoiceFacts{};
    std::uint8_t* bytes = ReadVoiceFile(name, size, fault);
    if (bytes != nullptr) *fault = CheckVoiceBytes(bytes, *size, phonemes, count, facts);
    if (*fault == kVoiceFit) return bytes;
    std::free(bytes);
    *size = 0;
    return nullptr;
}
