// Every program-wide variable of the system, each with what it holds.
#ifndef RANDOMSONG_COMMON_GLOBALS_H
#define RANDOMSONG_COMMON_GLOBALS_H

#include <cstdint>

#include "platform/winapi.h"

constexpr unsigned kScaleCapacity = 20;  // room for scale notes; a key uses 7 or 8
constexpr unsigned kOutputPathSize = 260;      // bytes of an output name, NUL included
constexpr unsigned kPendingOutputCapacity = 4; // output files open at once; a song needs 1

// The song file's first bytes, as g_headerBlock holds them: the header chunk,
// then the track chunk's name and length and its first events.
constexpr unsigned kHeaderChunkSize = 14;                      // "MThd", length 6, 6 bytes
constexpr unsigned kTrackLengthOffset = kHeaderChunkSize + 4;  // after "MTrk": 18
constexpr unsigned kTrackStartOffset = kTrackLengthOffset + 4; // the track's first byte: 22
constexpr unsigned kTempoOffset = kTrackStartOffset + 1;       // after a delta of 0: 23
constexpr unsigned kTempoEventSize = 6;                        // FF 51 03 and 3 bytes
constexpr unsigned kHeaderBlockSize = kTempoOffset + kTempoEventSize + 1;  // and a delta: 30

// The current key and the notes of its scale.
struct KeyState {
    std::int8_t keyIndex;                     // 0 to 11, into kKeys
    std::uint8_t scaleNotes[kScaleCapacity];  // MIDI notes 0..highestIndex, rising
    std::int8_t highestIndex;                 // index of the last scale note
};

// Why the last extraction refused its source; kSourceUsable after a success.
enum SourceRefusal {
    kSourceUsable,
    kSourceNotOpened,     // missing, not a regular file, unreadable or held open
    kSourceTooSmall,      // under kSourceMinSize bytes
    kSourceTooLarge,      // over kSourceMaxSize bytes
    kSourceShortRead,     // the read gave other than the size promised: fewer bytes, or more
    kSourceNoLineEnd,     // no CR byte
    kSourceNoLineChange,  // no other line with text can ever be drawn
    kSourceBadEncoding,   // starts with a byte order mark, but its bytes do not follow that encoding
};

// What the last source opened was saved in, as its bytes tell.
enum SourceEncoding {
    kEncodingCp932,    // the system's own text, used as read
    kEncodingUtf8,
    kEncodingUtf16Le,
    kEncodingUtf16Be,
};

// An output file while it is written: its bytes go to a temporary file beside
// it, which replaces it only once every byte is written.
struct PendingOutput {
    HANDLE file;                      // the temporary file; null while the slot is free
    char name[kOutputPathSize];       // the file it replaces
    char tempName[kOutputPathSize];   // name with a suffix, in the same folder
};

extern HWND g_dialog;                 // the main dialog, or null before it starts
extern KeyState g_keyState;           // the key the next song is composed in
extern std::uint32_t g_randomState;   // the random generator's state
extern std::uint8_t g_headerBlock[kHeaderBlockSize];  // the song file's first bytes, length patched per song
extern SourceRefusal g_sourceRefusal; // the outcome of the last extraction
extern std::uint32_t g_sourceSize;    // the size of the last source opened, in bytes
extern SourceEncoding g_sourceEncoding;  // the encoding of the last source read
extern bool g_generating;             // a generation is under way
extern PendingOutput g_pendingOutputs[kPendingOutputCapacity];  // output files being written

#endif  // RANDOMSONG_COMMON_GLOBALS_H
