// Every program-wide variable of the system, each with what it holds.
#ifndef RANDOMSONG_COMMON_GLOBALS_H
#define RANDOMSONG_COMMON_GLOBALS_H

#include <cstdint>

#include "platform/winapi.h"

constexpr unsigned kScaleCapacity = 20;  // room for scale notes; a key uses 7 or 8
constexpr unsigned kOutputPathSize = 260;      // bytes of an output name, NUL included
constexpr unsigned kPendingOutputCapacity = 4; // output files open at once; a song needs 1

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
    kSourceNoConverter,   // needs converting, but the system cannot convert text to CP932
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
extern SourceRefusal g_sourceRefusal; // the outcome of the last extraction
extern std::uint32_t g_sourceSize;    // the size of the last source opened, in bytes
extern SourceEncoding g_sourceEncoding;  // the encoding of the last source read
extern bool g_generating;             // a generation is under way
extern PendingOutput g_pendingOutputs[kPendingOutputCapacity];  // output files being written
// g_headerBlock, the song file's first bytes, is the MIDI writer's (smf/smf_writer.h).

#endif  // RANDOMSONG_COMMON_GLOBALS_H
