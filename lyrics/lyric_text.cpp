#include "lyrics/lyric_text.h"

#include "common/globals.h"
#include "common/output_names.h"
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

// Writes one piece to the file and appends it to the out text as a
// string would be: a 0 byte ends what is appended, while the file gets all.
// After a failed write the file gets nothing more.
void Emit(LyricOutput* out, const std::uint8_t* piece, std::uint32_t size) {
    DWORD written = 0;
    out->written = out->written && WriteFile(out->file, piece, size, &written, nullptr) &&
                   written == size;
    for (std::uint32_t i = 0; i < size && piece[i] != 0; ++i) {
        if (out->length + 1 >= kDisplayTextSize) break;
        out->bytes[out->length++] = static_cast<char>(piece[i]);
    }
    out->bytes[out->length] = '\0';
}

}  // namespace

bool WriteLyricText(const std::uint8_t* workBuffer, char* shown) {
    static const std::uint8_t kSlash[] = {'/'};
    static const std::uint8_t kLineEnd[] = {kCR, kLF};
    LyricOutput out;
    out.bytes = shown;
    out.length = 0;
    out.bytes[0] = '\0';
    out.file = OpenOutputFile(kLyricsFileName);
    out.written = true;
    const SyllableRecord* rec = RecordsOf(workBuffer);
    unsigned column = 0;
    for (unsigned s = 0; s < kSongSyllables; ++s) {
        Emit(&out, rec[s].text, TextLength(rec[s]));
        if (rec[s].phraseEnd != 0) Emit(&out, kSlash, sizeof kSlash);
        if (++column >= kLyricRowSyllables) {
            Emit(&out, kLineEnd, sizeof kLineEnd);
            column = 0;
        }
    }
    const bool replaced = CloseOutputFile(out.file, out.written);
    SetWindowTextA(GetDlgItem(g_dialog, IDC_RESULT), out.bytes);
    return replaced;
}
