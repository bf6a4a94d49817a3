/* The least file work a press of the button must do, and nothing else: read
 * source.txt, then write tmp.txt and random.mid whole or not at all, each
 * through NAME.new, flushed to disk and renamed over NAME. It composes
 * nothing; the press benchmark measures songgen against it.
 *
 *   press_floor [TEXT_WRITES [MIDI_WRITES]]
 *
 * TEXT_WRITES and MIDI_WRITES are the number of write calls for each file
 * (default 306 and 2, what songgen makes for the bundled example). Exit
 * status 0 when both files were written, 1 otherwise. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kSourceMax = 10000, kMidiBytes = 3650 };

static int ReadSource(unsigned char* text, size_t size) {
    int fd = open("source.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    ssize_t n;
    while (total < size && (n = read(fd, text + total, size - total)) > 0) total += (size_t)n;
    close(fd);
    return total > 0;
}

/* Writes bytes to name in writes pieces of about the same size. */
static int WriteWhole(const char* name, const unsigned char* bytes, size_t size, long writes) {
    char temp[64];
    snprintf(temp, sizeof temp, "%s.new", name);
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    int ok = 1;
    size_t done = 0;
    for (long i = 0; i < writes && ok; ++i) {
        size_t piece = i + 1 == writes ? size - done : size / (size_t)writes;
        ok = write(fd, bytes + done, piece) == (ssize_t)piece;
        done += piece;
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp, name) == 0;
    if (!ok) unlink(temp);
    return ok;
}

int main(int argc, char** argv) {
    static unsigned char source[kSourceMax + 1];
    static unsigned char midi[kMidiBytes];
    long textWrites = argc > 1 ? atol(argv[1]) : 306;
    long midiWrites = argc > 2 ? atol(argv[2]) : 2;
    if (textWrites < 1 || midiWrites < 1 || midiWrites > kMidiBytes) return 1;
    if (!ReadSource(source, sizeof source)) return 1;
    /* Two bytes a write, as a syllable is. */
    unsigned char* text = calloc((size_t)textWrites, 2);
    if (text == NULL) return 1;
    int ok = WriteWhole("tmp.txt", text, 2 * (size_t)textWrites, textWrites);
    memset(midi, 0x90, sizeof midi);
    ok = WriteWhole("random.mid", midi, sizeof midi, midiWrites) && ok;
    free(text);
    return ok ? 0 : 1;
}
