/* The least file work a press of the button must do, and nothing else: read
 * source.txt, then write tmp.txt and random.mid whole or not at all, each
 * through NAME.new, flushed to disk and renamed over NAME, and the folder
 * flushed after the rename. It composes
 * nothing; the press benchmark measures songgen against it.
 *
 *   press_floor TEXT_WRITES TEXT_BYTES MIDI_WRITES MIDI_BYTES
 *
 * the number of write calls and the bytes of each file, as press_ratio.py
 * finds them in a run of songgen. Exit status 0 when both files were
 * written, 1 otherwise. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kSourceMax = 10000 };

static int ReadSource(unsigned char* text, size_t size) {
    int fd = open("source.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    ssize_t n;
    while (total < size && (n = read(fd, text + total, size - total)) > 0) total += (size_t)n;
    close(fd);
    return total > 0;
}

/* Flushes the current folder, where the renames took place. */
static int FlushFolder(void) {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int ok = fsync(fd) == 0;
    close(fd);
    return ok;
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
    return ok && FlushFolder();
}

int main(int argc, char** argv) {
    static unsigned char source[kSourceMax + 1];
    if (argc != 5) return 1;
    long textWrites = atol(argv[1]), textBytes = atol(argv[2]);
    long midiWrites = atol(argv[3]), midiBytes = atol(argv[4]);
    if (textWrites < 1 || textBytes < textWrites || midiWrites < 1 || midiBytes < midiWrites) {
        return 1;
    }
    if (!ReadSource(source, sizeof source)) return 1;
    unsigned char* text = calloc((size_t)textBytes, 1);
    unsigned char* midi = malloc((size_t)midiBytes);
    int ok = text != NULL && midi != NULL;
    if (ok) {
        memset(midi, 0x90, (size_t)midiBytes);
        ok = WriteWhole("tmp.txt", text, (size_t)textBytes, textWrites);
        ok = WriteWhole("random.mid", midi, (size_t)midiBytes, midiWrites) && ok;
    }
    free(text);
    free(midi);
    return ok ? 0 : 1;
}
