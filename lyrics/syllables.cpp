#include "lyrics/syllables.h"

#include <cstring>

#include "common/globals.h"
#include "common/random.h"
#include "common/records.h"
#include "lyrics/source_conversion.h"
#include "platform/winapi.h"

namespace {

// The small kana that join the character before them into one syllable.
const std::uint8_t kSmallKana[16][2] = {
    {0x82, 0x9F}, {0x82, 0xA1}, {0x82, 0xA3}, {0x82, 0xA5},  // ぁ ぃ ぅ ぇ
    {0x82, 0xA7}, {0x82, 0xE1}, {0x82, 0xE3}, {0x82, 0xE5},  // ぉ ゃ ゅ ょ
    {0x83, 0x40}, {0x83, 0x42}, {0x83, 0x44}, {0x83, 0x46},  // ァ ィ ゥ ェ
    {0x83, 0x48}, {0x83, 0x83}, {0x83, 0x85}, {0x83, 0x87},  // ォ ャ ュ ョ
};

constexpr char kSourceName[] = "source.txt";

// Draws allowed while looking for the next line of one syllable. A source
// that can change lines at all needs a few hundred at worst; this only stops
// a walk that could never end.
constexpr std::uint32_t kMaxDrawsPerChange = 1u << 20;

// The state of one walk over the text.
struct Walk {
    const std::uint8_t* text;
    std::uint32_t size;                       // bytes of text read from the file
    std::uint32_t lineStarts[kMaxLineStarts]; // entry j: two bytes after the j-th CR
    std::uint32_t lineCount;                  // lines that may be drawn
    std::uint32_t recentLines[kRecentLineCount];
    unsigned ringPos;
    bool canChange;                           // some draw at a line change can succeed
};

// A line ends at a CR, and also where fewer than two bytes are left to read:
// a walk thrown out of step by odd bytes stops at the end of the text.
bool LineEndsAt(const Walk& w, std::uint32_t p) {
    return p + 1 >= w.size || w.text[p] == kCR;
}

// Counts the CR bytes; those after the 999th start lines that are never drawn.
void FindLineStarts(Walk& w) {
    w.lineStarts[0] = 0;
    w.lineCount = 0;
    for (std::uint32_t i = 0; i < w.size && w.lineCount + 1 < kMaxLineStarts; ++i) {
        if (w.text[i] == kCR) w.lineStarts[++w.lineCount] = i + 2;
    }
}

// A change needs a second line, since the only line of a one-line source
// is always in the ring, and a drawable line that holds text.
bool CanChangeLine(const Walk& w) {
    if (w.lineCount < 2) return false;
    for (std::uint32_t j = 0; j < w.lineCount; ++j) {
        if (!LineEndsAt(w, w.lineStarts[j])) return true;
    }
    return false;
}

std::uint32_t DrawLine(const Walk& w) {
    return DrawRandom() % w.lineCount;
}

// One accepted draw at a line change: a line that differs from each of the
// last five draws, rejected ones included. The draws are counted into
// *draws; false once they reach the bound.
bool DrawNewLine(Walk& w, std::uint32_t* draws, std::uint32_t* line) {
    while (*draws < kMaxDrawsPerChange) {
        const std::uint32_t r = DrawLine(w);
        ++*draws;
        bool hit = false;
        for (std::uint32_t recent : w.recentLines) hit = hit || recent == r;
        w.recentLines[w.ringPos] = r;
        w.ringPos = (w.ringPos + 1) % kRecentLineCount;
        if (!hit) {
            *line = r;
            return true;
        }
    }
    return false;
}

// Moves *p past the end of its line to the start of a newly drawn line that
// holds text, marking the record before records[index] as a phrase end.
// False when no such line can be reached.
bool ChangeLine(Walk& w, std::uint32_t* p, SyllableRecord* records, unsigned index) {
    std::uint32_t draws = 0;
    while (LineEndsAt(w, *p)) {
        std::uint32_t line = 0;
        if (!w.canChange || !DrawNewLine(w, &draws, &line)) return false;
        *p = w.lineStarts[line];
        if (index > 0) records[index - 1].phraseEnd = 1;
    }
    return true;
}

// Takes the syllable at p into rec: one character, and a small kana after it
// if there is one. Returns its length in bytes. The caller made sure that two
// bytes are left at p.
std::uint8_t TakeSyllable(const Walk& w, std::uint32_t p, SyllableRecord* rec) {
    std::uint8_t length = 2;
    rec->text[0] = w.text[p];
    rec->text[1] = w.text[p + 1];
    if (p + 4 <= w.size && IsSmallKana(w.text + p + 2)) {
        rec->text[2] = w.text[p + 2];
        rec->text[3] = w.text[p + 3];
        length = 4;
    }
    rec->length = length;
    rec->phraseEnd = 0;
    return length;
}

// Opens and reads the source into text. Returns the bytes read, or 0 with
// g_sourceRefusal set.
std::uint32_t LoadSource(std::uint8_t* text) {
    HANDLE file = CreateFileA(kSourceName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        g_sourceRefusal = kSourceNotOpened;
        return 0;
    }
    DWORD sizeHigh = 0;
    const DWORD size = GetFileSize(file, &sizeHigh);
    g_sourceSize = sizeHigh != 0 ? INVALID_FILE_SIZE : size;
    if (g_sourceSize < kSourceMinSize || g_sourceSize > kSourceMaxSize) {
        g_sourceRefusal = g_sourceSize < kSourceMinSize ? kSourceTooSmall : kSourceTooLarge;
        CloseHandle(file);
        return 0;
    }
    DWORD read = 0;
    bool ok = ReadFile(file, text, size, &read, nullptr) && read == size;
    // A byte past the size means the file grew since its size was taken, and
    // what was read may be half old, half new.
    std::uint8_t beyond = 0;
    DWORD extra = 0;
    ok = ok && ReadFile(file, &beyond, 1, &extra, nullptr) && extra == 0;
    CloseHandle(file);
    if (!ok) {
        g_sourceRefusal = kSourceShortRead;
        return 0;
    }
    return read;
}

}  // namespace

bool IsSmallKana(const std::uint8_t* p) {
    // The trail byte first: it tells most characters apart at once.
    for (const auto& kana : kSmallKana) {
        if (p[1] == kana[1] && p[0] == kana[0]) return true;
    }
    return false;
}

bool CutSyllables(const std::uint8_t* text, std::uint32_t size, std::uint8_t* records) {
    Walk w = {};
    w.text = text;
    w.size = size;
    FindLineStarts(w);
    if (w.lineCount == 0) {
        g_sourceRefusal = kSourceNoLineEnd;
        return false;
    }
    w.canChange = CanChangeLine(w);
    SyllableRecord* rec = RecordsOf(records);
    std::uint32_t p = w.lineStarts[DrawLine(w)];
    for (unsigned index = 0; index < kRecordCount; ++index) {
        if (!ChangeLine(w, &p, rec, index)) {
            g_sourceRefusal = kSourceNoLineChange;
            return false;
        }
        p += TakeSyllable(w, p, &rec[index]);
    }
    g_sourceRefusal = kSourceUsable;
    return true;
}

bool ExtractSyllables(std::uint8_t* workBuffer, const LeftOutSink* leftOut) {
    std::uint8_t* text = workBuffer + kTextAreaOffset;
    g_sourceEncoding = kEncodingCp932;  // until a source read says otherwise
    const std::uint32_t read = LoadSource(text);
    if (read == 0) return false;
    const std::uint32_t size = ConvertSource(text, read, leftOut);
    if (size == 0) return false;
    if (!CutSyllables(text, size, workBuffer)) {
        std::memset(workBuffer, 0, kRecordAreaSize);
        return false;
    }
    return true;
}
