"""songgen --musicxml read back with readers we did not write: the score by
xml.etree, the song file by mido, and, with a MuseScore given, MuseScore's own
reading of the score (its MIDI export, read by mido again).

usage: check_score.py SONGGEN SOURCE_DIR [MSCORE]
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import mido

SONGGEN = sys.argv.pop(1)
SOURCES = sys.argv.pop(1)
MSCORE = sys.argv.pop(1) if len(sys.argv) > 1 else None

FIFTHS = [0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5]
KEY_NAMES = ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
TICKS_PER_QUARTER = 120
BAR = 4 * TICKS_PER_QUARTER
TEMPO = 458015
# (source, key, tick): a few keys of either kind; the example, the bundled
# source, and one whose syllables are the characters that XML escapes.
SONGS = [
    ("tests/fixtures/example-source.txt", 0, 1000),
    ("tests/fixtures/example-source.txt", 6, 5),
    ("examples/source.txt", 1, 77777),
    ("examples/source.txt", 4, 4242),
    ("examples/source.txt", 10, 123456789),
    ("examples/source.txt", 11, 31),
    (b"a<b&c>d\"\r\ne'f&g<h>\r\n", 7, 3),
]


def fixture(name):
    with open(os.path.join(SOURCES, "tests", "fixtures", name), "rb") as f:
        return f.read()


def run(folder, *args):
    return subprocess.run([SONGGEN, *args], cwd=folder, capture_output=True, timeout=120)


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


def score_notes(root, test):
    """The notes of a score as (pitch, onset in ticks, lyric), checking each
    measure on the way: full, never overfull, eighth notes only."""
    divisions = int(root.find("part/measure/attributes/divisions").text)
    notes, pos = [], 0
    measures = root.findall("part/measure")
    for measure in measures:
        start = pos
        for note in measure.findall("note"):
            test.assertIsNone(note.find("chord"))
            duration = int(note.find("duration").text)
            pitch = note.find("pitch")
            if pitch is not None:
                test.assertEqual(note.find("type").text, "eighth")
                test.assertEqual(duration * 2, divisions)
                alter = int(pitch.findtext("alter", "0"))
                midi = STEPS[pitch.find("step").text] + alter + 12 * (int(pitch.find("octave").text) + 1)
                lyric = note.find("lyric")
                if lyric is not None:
                    test.assertEqual(lyric.find("syllabic").text, "single")
                notes.append((midi, pos * TICKS_PER_QUARTER / divisions,
                              lyric.find("text").text if lyric is not None else None, alter))
            pos += duration
        test.assertEqual(pos - start, 4 * divisions, f"measure {measure.get('number')}")
    test.assertEqual(measures[-1].find("barline/bar-style").text, "light-heavy")
    return notes, len(measures)


class ScoreTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def song(self, source, key, tick, *more):
        if not isinstance(source, bytes):
            with open(os.path.join(SOURCES, source), "rb") as f:
                source = f.read()
        with open(self.path("source.txt"), "wb") as f:
            f.write(source)
        return run(self.dir, "--tick", str(tick), "--key", str(key), *more)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_score_holds_the_song_of_random_mid(self):
        for source, key, tick in SONGS:
            with self.subTest(source=source, key=key, tick=tick):
                r = self.song(source, key, tick, "--musicxml", "song.musicxml")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.decode("utf-8"), self.read("tmp.txt").decode("cp932") + "\n")
                root = ET.parse(self.path("song.musicxml")).getroot()
                self.assertEqual(root.tag, "score-partwise")
                self.assertEqual(root.get("version"), "3.1")
                attributes = root.find("part/measure/attributes")
                self.assertEqual(int(attributes.find("key/fifths").text), FIFTHS[key])
                self.assertEqual(attributes.find("time/beats").text, "4")
                self.assertEqual(attributes.find("time/beat-type").text, "4")
                self.assertEqual(attributes.find("clef/sign").text, "G")
                direction = root.find("part/measure/direction")
                self.assertEqual(direction.find("direction-type/metronome/per-minute").text, "131")
                self.assertEqual(direction.find("sound").get("tempo"), "131")
                self.assertEqual(root.find("part-list/score-part/midi-instrument/midi-channel").text, "2")
                self.assertEqual(root.find("part-list/score-part/midi-instrument/midi-program").text, "1")
                self.assertIsNotNone(root.find("part-list/score-part/score-instrument/instrument-name"))

                notes, measures = score_notes(root, self)
                expected, _ = midi_notes(self.path("random.mid"))
                self.assertEqual(len(expected), 256)
                self.assertEqual([n[:3] for n in notes], expected)
                self.assertEqual(measures, -(-(expected[-1][1] + 60) // BAR))
                alters = {n[3] for n in notes}
                allowed = {0, 1} if FIFTHS[key] > 0 else {0, -1} if FIFTHS[key] < 0 else {0}
                self.assertLessEqual(alters, allowed)

    def test_score_on_standard_output(self):
        self.song(*SONGS[1], "--musicxml", "song.musicxml")
        song_file, lyrics = self.read("random.mid"), self.read("tmp.txt")
        os.remove(self.path("random.mid"))
        r = self.song(*SONGS[1], "--musicxml", "-")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, self.read("song.musicxml"))
        self.assertEqual(self.read("random.mid"), song_file)
        self.assertEqual(self.read("tmp.txt"), lyrics)

    def test_score_that_cannot_be_written(self):
        with open(self.path("a file"), "wb") as f:
            f.write(b"not a folder")
        os.mkdir(self.path("folder"))
        cases = [("a folder", "folder"), ("inside a file", "a file/song.musicxml")]
        if os.geteuid() != 0:
            os.mkdir(self.path("locked"))
            os.chmod(self.path("locked"), stat.S_IRUSR | stat.S_IXUSR)
            cases.append(("a folder that cannot be written", "locked/song.musicxml"))
        for name, target in cases:
            with self.subTest(name):
                for f in ("tmp.txt", "random.mid"):
                    if os.path.exists(self.path(f)):
                        os.remove(self.path(f))
                r = self.song(*SONGS[0], "--musicxml", target)
                self.assertEqual(r.returncode, 3)
                self.assertEqual(r.stderr.decode("utf-8").count("death"), 1)
                self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/"))
                self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
                self.assertEqual(self.read("tmp.txt"), fixture("example-c-1000.txt"))
                self.assertFalse(os.path.exists(self.path(target + ".new")))
        self.assertTrue(os.path.isdir(self.path("folder")))
        self.assertEqual(run(self.dir, "--musicxml").returncode, 2)
        self.assertIn("--musicxml FILE", run(self.dir, "--help").stdout.decode())

    @unittest.skipUnless(MSCORE, "no MuseScore given")
    def test_musescore_reads_the_same_song(self):
        source, key, tick = SONGS[1]
        self.assertEqual(self.song(source, key, tick, "--musicxml", "song.musicxml").returncode, 0)
        home = self.path("home")
        os.mkdir(home, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
        r = subprocess.run([MSCORE, "-o", "exported.mid", "song.musicxml"], cwd=self.dir, env=env,
                           capture_output=True, timeout=120)
        output = (r.stdout + r.stderr).decode("utf-8", "replace")
        self.assertEqual(r.returncode, 0, output)
        self.assertNotIn("not a valid MusicXML file", output)
        self.assertIn("success", output)
        exported, song = midi_notes(self.path("exported.mid"), "utf-8")
        expected, _ = midi_notes(self.path("random.mid"))
        self.assertEqual([n[:2] for n in exported], [n[:2] for n in expected])
        meta = [m for track in song.tracks for m in track if m.is_meta]
        self.assertIn(KEY_NAMES[key], {m.key for m in meta if m.type == "key_signature"})
        tempos = [m.tempo for m in meta if m.type == "set_tempo"]
        self.assertTrue(tempos and all(abs(t - TEMPO) <= 1 for t in tempos), tempos)


if __name__ == "__main__":
    unittest.main()
