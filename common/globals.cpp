#include "common/globals.h"

HWND g_dialog = nullptr;
KeyState g_keyState = {};
std::uint32_t g_randomState = 0;
SourceRefusal g_sourceRefusal = kSourceUsable;
std::uint32_t g_sourceSize = 0;
SourceEncoding g_sourceEncoding = kEncodingCp932;
bool g_generating = false;
PendingOutput g_pendingOutputs[kPendingOutputCapacity] = {};

std::uint8_t g_headerBlock[kHeaderBlockSize] = {
    0x4D, 0x54, 0x68, 0x64,              // "MThd"
    0x00, 0x00, 0x00, 0x06,              // header chunk length
    0x00, 0x01,                          // format 1
    0x00, 0x01,                          // one track
    0x00, 0x78,                          // 120 ticks per quarter note
    0x4D, 0x54, 0x72, 0x6B,              // "MTrk"
    0x00, 0x00, 0x00, 0x00,              // track length, patched before each write
    0x00,                                // delta 0
    0xFF, 0x51, 0x03, 0x06, 0xFD, 0x1F,  // tempo: 458015 microseconds per quarter note
    0x00,                                // delta 0 ahead of the first note
};
