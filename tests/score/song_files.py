"""What the score and UST tests share: running songgen, the fixtures, and
the notes of random.mid as mido reads them."""
import os
import subprocess
import tempfile
import unittest

import mido

SOURCES = None  # the project's source folder, set by the test program
TICKS_PER_QUARTER = 120


def fixture(name):
    with open(os.path.join(SOURCES, "tests", "fixtures", name), "rb") as f:
        return f.read()


def run(songgen, folder, *args):
    return subprocess.run([songgen, *args], cwd=folder, capture_output=True, timeout=120)


def midi_notes(path, charset="cp932"):
    """(pitch, onset in ticks of 120 a quarter, lyric) of every note, and the file."""
    song = mido.MidiFile(path)
    notes, time, lyric = [], 0, {}
    for msg in mido.merge_tracks(song.tracks):
        time += msg.time
        if msg.type == "note_on" and msg.velocity > 0:
            notes.append([msg.note, time * TICKS_PER_QUARTER / song.ticks_per_beat, None])
        elif msg.type == "lyrics":
            lyric[time] = msg.text.encode("latin-1").decode(charset, "replace")
    for note in notes:
        note[2] = lyric.get(note[1])
    return [tuple(n) for n in notes], song


class SongFolderTest(unittest.TestCase):
    """A test in a fresh folder of its own, where songgen makes songs."""
    songgen = None  # the program, set by the test program

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def song(self, source, key, tick, *more):
        """songgen on source (bytes, or a file of the project) in key at tick."""
        if not isinstance(source, bytes):
            with open(os.path.join(SOURCES, source), "rb") as f:
                source = f.read()
        with open(self.path("source.txt"), "wb") as f:
            f.write(source)
        return run(self.songgen, self.dir, "--tick", str(tick), "--key", str(key), *more)

    def made(self, source, key, tick, *more):
        """song(), which must succeed and print the lyrics of tmp.txt."""
        r = self.song(source, key, tick, *more)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), self.read("tmp.txt").decode("cp932") + "\n")
        return r
