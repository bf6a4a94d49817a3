#include "lyrics/lyric_text.h"

#include "common/globals.h"
#include "common/records.h"
#include "common/source_limits.h"
#include "platform/winapi.h"
#include "shell/output_file.h"
#include "shell/resource.h"

namespace {

// The lyric text on its way: the text for the result box, NUL-terminated,
// and the file that gets the same pieces.
struct LyricOutput {
    char* bytes;  // kDisplayTextSize bytes
    std::uint32_t length;
    HANDLE file;
    bool written;  // every piece so far reached the file whole; once false, stays false
};

// Writes one piece to the file and appends it to the display text as a
// string would be: a 0 byte ends what is appended, while the file gets all.
// After a failed write the file gets nothing more.
void Emit(LyricOutput* display, const std::uint8_t* piece, std::uint32_t size) {
    DWORD written = 0;
    display->written = display->written &&
                       WriteFile(display->file, piece, size, &written, nullptr) &&
                       written == size;
    for (std::uint32_t i = 0; i < size && piece[i] != 0; ++i) {
        if (display->length + 1 >= kDisplayTextSize) break;
        display->bytes[display->length++] = static_cast<char>(piece[i]);
    }
    display->bytes[display->length] = '\0';
}

}  // namespace

bool WriteLyricText(const std::uint8_t* workBuffer, char* shown) {
    static const std::uint8_t kSlash[] = {'/'};
    static const std::uint8_t kLineEnd[] = {kCR, kLF};
    LyricOutput display;
    display.bytes = shown;
    display.length = 0;
    display.bytes[0] = '\0';
    display.file = OpenOutputFile("tmp.txt");
    display.written = true;
    const SyllableRecord* rec = RecordsOf(workBuffer);
    unsigned column = 0;
    for (unsigned s = 0; s < kSongSyllables; ++s) {
        Emit(&display, rec[s].text, TextLength(rec[s]));
        if (rec[s].phraseEnd != 0) Emit(&display, kSlash, sizeof kSlash);
        if (++column >= kLyricRowSyllables) {
            Emit(&display, kLineEnd, sizeof kLineEnd);
            column = 0;
        }
    }
    const bool replaced = CloseOutputFile(display.file, display.written);
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), display.bytes);
    return replaced;
}
