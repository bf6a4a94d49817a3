"""songgen --musicxml read back with readers we did not write: the score by
xml.etree, the song file by mido, and, with a MuseScore given, MuseScore's own
reading of the score (its MIDI export, read by mido again).

usage: check_score.py SONGGEN [MSCORE]
"""
import json
import os
import stat
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

import song_files
from ust_reader import read_ust
from song_files import TICKS_PER_QUARTER, fixture, midi_notes

SONGGEN = sys.argv.pop(1)
MSCORE = sys.argv.pop(1) if len(sys.argv) > 1 else None

# The key signature of each key index, as fifths (flats negative).
FIFTHS = json.loads(fixture("key_fifths.json"))
KEY_NAMES = ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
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
# (name, source, key, tick, title): the worked example; a first phrase of
# the characters that markup escapes and a tab, which the title holds as a
# space; lines longer than the song, so that no phrase ends in it.
TITLES = [
    ("first phrase", "tests/fixtures/example-source.txt", 0, 1000, "きょうは"),
    ("markup and a tab", b"<&\t>\"'\r\n<&\t>\"'\r\n", 3, 9, "<& >\"'"),
    ("no phrase end", ("あ" * 300 + "\r\n").encode("cp932") * 2, 5, 1, "あ" * 256),
]


def run(folder, *args):
    return song_files.run(SONGGEN, folder, *args)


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


class ScoreTest(song_files.SongFolderTest):
    songgen = SONGGEN

    def test_score_holds_the_song_of_random_mid(self):
        for source, key, tick in SONGS:
            with self.subTest(source=source, key=key, tick=tick):
                self.made(source, key, tick, "--musicxml", "song.musicxml")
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
                # Named in the tool's language, as notation programs and the page show it.
                self.assertEqual(root.find("part-list/score-part/part-name").text, "歌")
                self.assertEqual(root.find("part-list/score-part/score-instrument/instrument-name").text, "歌")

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

    def test_title_names_the_score_and_the_ust(self):
        for name, source, key, tick, title in TITLES:
            with self.subTest(name):
                self.made(source, key, tick, "--musicxml", "song.musicxml", "--ust", "song.ust")
                root = ET.parse(self.path("song.musicxml")).getroot()
                self.assertEqual(root.findtext("work/work-title"), title)
                credit = root.find("credit")
                self.assertEqual(credit.get("page"), "1")
                self.assertEqual(credit.findtext("credit-type"), "title")
                self.assertEqual(credit.findtext("credit-words"), title)
                self.assertEqual(read_ust(self.read("song.ust"))[0]["ProjectName"], title)

    def test_texts_that_cannot_be_written(self):
        """A score or UST that cannot be written leaves the other files of the
        song, and the other text, whole."""
        with open(self.path("a file"), "wb") as f:
            f.write(b"not a folder")
        os.mkdir(self.path("folder"))
        cases = [("a folder", "folder"), ("inside a file", "a file/song")]
        if os.geteuid() != 0:
            os.mkdir(self.path("locked"))
            os.chmod(self.path("locked"), stat.S_IRUSR | stat.S_IXUSR)
            cases.append(("a folder that cannot be written", "locked/song"))
        for option, other in (("--musicxml", "--ust"), ("--ust", "--musicxml")):
            for name, target in cases:
                with self.subTest(option=option, case=name):
                    for f in ("tmp.txt", "random.mid", "other"):
                        if os.path.exists(self.path(f)):
                            os.remove(self.path(f))
                    r = self.song(*SONGS[0], option, target, other, "other")
                    self.assertEqual(r.returncode, 3)
                    self.assertEqual(r.stderr.decode("utf-8").count("death"), 1)
                    self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/"))
                    self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
                    self.assertEqual(self.read("tmp.txt"), fixture("example-c-1000.txt"))
                    self.assertTrue(os.path.getsize(self.path("other")) > 0)
                    self.assertFalse(os.path.exists(self.path(target + ".new")))
            self.assertTrue(os.path.isdir(self.path("folder")))
            self.assertEqual(run(self.dir, option).returncode, 2)
            self.assertIn(option + " FILE", run(self.dir, "--help").stdout.decode())

    def musescore(self, score, output):
        """MuseScore's conversion of score to output, in a home of its own."""
        home = self.path("home")
        os.makedirs(home, 0o700, exist_ok=True)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
        r = subprocess.run([MSCORE, "-o", output, score], cwd=self.dir, env=env,
                           capture_output=True, timeout=120)
        said = (r.stdout + r.stderr).decode("utf-8", "replace")
        self.assertEqual(r.returncode, 0, said)
        self.assertNotIn("not a valid MusicXML file", said)
        self.assertIn("success", said)

    @unittest.skipUnless(MSCORE, "no MuseScore given")
    def test_musescore_reads_the_same_song(self):
        source, key, tick = SONGS[1]
        self.assertEqual(self.song(source, key, tick, "--musicxml", "song.musicxml").returncode, 0)
        self.musescore("song.musicxml", "exported.mid")
        exported, song = midi_notes(self.path("exported.mid"), "utf-8")
        expected, _ = midi_notes(self.path("random.mid"))
        self.assertEqual([n[:2] for n in exported], [n[:2] for n in expected])
        meta = [m for track in song.tracks for m in track if m.is_meta]
        self.assertIn(KEY_NAMES[key], {m.key for m in meta if m.type == "key_signature"})
        tempos = [m.tempo for m in meta if m.type == "set_tempo"]
        self.assertTrue(tempos and all(abs(t - TEMPO) <= 1 for t in tempos), tempos)


    @unittest.skipUnless(MSCORE, "no MuseScore given")
    def test_musescore_shows_the_title(self):
        """MuseScore's own file: the work title, and the title in a frame
        above the first staff."""
        name, source, key, tick, title = TITLES[1]
        self.assertEqual(self.song(source, key, tick, "--musicxml", "song.musicxml").returncode, 0)
        self.musescore("song.musicxml", "song.mscx")
        root = ET.parse(self.path("song.mscx")).getroot()
        self.assertEqual(root.findtext("Score/metaTag[@name='workTitle']"), title)
        frame = root.find("Score/Staff/VBox")
        self.assertIsNotNone(frame, "no frame above the first staff")
        texts = {t.findtext("style"): t.findtext("text") for t in frame.findall("Text")}
        self.assertEqual(texts.get("Title"), title)


if __name__ == "__main__":
    unittest.main()
