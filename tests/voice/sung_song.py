"""What the checks of the sung song share: their command line (SONGGEN
SOURCE_DIR), the WAV's rate, the song's tempo, a WAV's samples and the
bundled source sung."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "score"))
import song_files  # noqa: E402, F401  (the checks use it through this module)

RATE = 48000
TEMPO = 458015e-6 / 120  # seconds a tick, the song's own tempo


def take_arguments():
    """songgen, from the command line, which keeps the rest for unittest."""
    songgen, sources = sys.argv[1:3]
    del sys.argv[1:3]
    song_files.SOURCES = sources
    return songgen


def wav_samples(wav):
    """The samples of a 16-bit mono WAV with songgen's 44-byte header."""
    return np.frombuffer(wav[44:], dtype="<i2").astype(np.float64)


class SungExampleTest(song_files.SongFolderTest):
    """A song folder where songgen (the subclass's) sings the bundled source."""

    def sing_example(self, key):
        """The notes of random.mid and the WAV's bytes of the bundled source sung in key."""
        r = self.song("examples/source.txt", key, 1000, "--wav", "song.wav")
        self.assertEqual(r.returncode, 0, r.stderr)
        notes, _ = song_files.midi_notes(self.path("random.mid"))
        return notes, self.read("song.wav")
