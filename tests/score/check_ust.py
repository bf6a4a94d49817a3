"""songgen --ust read back by a strict reader of our own (ust_reader.py) and
compared with random.mid as mido reads it: the same notes, onsets (4 UST
units a tick), lyrics and pitches.

usage: check_ust.py SONGGEN
"""
import os
import sys
import unittest

import song_files
from song_files import fixture, midi_notes
from ust_reader import UstError, read_ust, ust_notes

SONGGEN = sys.argv.pop(1)
UST_PER_TICK = 4
# (source, key, tick): the worked example, the bundled source in every key,
# and a source of the characters that markup escapes.
SONGS = ([("tests/fixtures/example-source.txt", 0, 1000)] +
         [("examples/source.txt", key, 1000 + 7919 * key) for key in range(12)] +
         [(b"a<b&c>d\"\r\ne'f&g<h>\r\n", 7, 3)])


def run(folder, *args):
    return song_files.run(SONGGEN, folder, *args)


class UstTest(song_files.SongFolderTest):
    songgen = SONGGEN

    def test_ust_holds_the_song_of_random_mid(self):
        for source, key, tick in SONGS:
            with self.subTest(source=source, key=key, tick=tick):
                self.made(source, key, tick, "--ust", "song.ust")
                if (source, key, tick) == SONGS[0]:
                    self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
                settings, sections = read_ust(self.read("song.ust"))
                self.assertEqual({k: settings[k] for k in ("Tempo", "Tracks", "Mode2")},
                                 {"Tempo": "131.00", "Tracks": "1", "Mode2": "True"})
                notes, rests = ust_notes(sections)
                expected, _ = midi_notes(self.path("random.mid"))
                self.assertEqual(len(expected), 256)
                self.assertEqual(notes, [(p, t * UST_PER_TICK, lyric) for p, t, lyric in expected])
                self.assertEqual({dict(s)["Length"] for s in sections if dict(s)["Lyric"] != "R"}, {"240"})
                self.assertEqual(len(sections), len(notes) + len(rests))
                self.assertNotEqual(dict(sections[-1])["Lyric"], "R", "a rest after the last note")
                self.assertEqual(dict(sections[0])["PreUtterance"], "")
                self.assertEqual(dict(sections[0])["Intensity"], "100")
                self.assertEqual(dict(sections[0])["Modulation"], "0")

    def test_reader_refuses_texts_out_of_shape(self):
        """The reader itself: each fault it is there to catch, made in a good UST."""
        self.made(*SONGS[0], "--ust", "song.ust")
        good = self.read("song.ust")
        read_ust(good)
        faults = [
            ("a byte order mark", b"\xef\xbb\xbf" + good),
            ("LF alone", good.replace(b"\r\n", b"\n", 1)),
            ("no CR LF at the end", good[:-2]),
            ("a line after [#TRACKEND]", good + b"R\r\n"),
            ("a section out of order", good.replace(b"[#0001]", b"[#0002]")),
            ("a byte that is not CP932", good.replace(b"Lyric=\x82\xab", b"Lyric=\x82\x20", 1)),
            ("a line without =", good.replace(b"Intensity=100", b"Intensity 100", 1)),
        ]
        for name, data in faults:
            with self.subTest(name):
                self.assertNotEqual(data, good)
                with self.assertRaises(UstError):
                    read_ust(data)
        sections = read_ust(good)[1]
        for name, key, value in (("Length 0", "Length", "0"), ("Length 250", "Length", "250"),
                                 ("a rest off 60", "NoteNum", "61")):
            with self.subTest(name):
                broken = [list(section) for section in sections]
                rest = next(i for i, sec in enumerate(broken) if dict(sec)["Lyric"] == "R")
                broken[rest] = [(k, value if k == key else v) for k, v in broken[rest]]
                with self.assertRaises(UstError):
                    ust_notes(broken)

    def test_ust_on_standard_output(self):
        source, key, tick = SONGS[0]
        self.assertEqual(self.song(source, key, tick, "--ust", "song.ust").returncode, 0)
        self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
        for more in (["--ust", "-"], ["--ust", "-", "--musicxml", "song.musicxml"],
                     ["--musicxml", "song.musicxml", "--ust", "-"]):
            with self.subTest(more=more):
                r = self.song(source, key, tick, *more)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, self.read("song.ust"))
                self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
                self.assertEqual(self.read("tmp.txt"), fixture("example-c-1000.txt"))

    def test_only_one_text_on_standard_output(self):
        for args in (["--ust", "-", "--musicxml", "-"], ["--musicxml", "-", "--ust", "-"], ["--ust"]):
            with self.subTest(args=args):
                r = self.song(*SONGS[0], *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn("usage: songgen", r.stderr.decode())
                self.assertEqual(r.stdout, b"")
                self.assertFalse(os.path.exists(self.path("random.mid")))
        self.assertIn("--ust FILE", run(self.dir, "--help").stdout.decode())


if __name__ == "__main__":
    unittest.main()
