"""songgen as a script would use it: exit codes, messages and files."""
import os
import subprocess
import sys
import tempfile
import unittest

SONGGEN = os.environ.get("SONGGEN") or sys.argv.pop(1)
EXAMPLE = "さくら\r\nきょうは\r\nはれ\r\n".encode("cp932")
CAPTION = "source.txt読み込み失敗"


def run(folder, *args):
    return subprocess.run([SONGGEN, *args], cwd=folder, capture_output=True, timeout=60)


class SongGenTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_prints_the_lyrics_it_wrote(self):
        self.write("source.txt", EXAMPLE)
        r = run(self.dir, "--tick", "1000")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), self.read("tmp.txt").decode("cp932") + "\n")
        self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/きょうは/はれ/さくら/"))
        self.assertEqual(self.read("random.mid")[18:22], b"\x00\x00\x0e\xac")

    def test_key_by_index_or_name(self):
        self.write("source.txt", EXAMPLE)
        songs = []
        for key in ("6", "F#", "Gb", "Ｆ♯"):
            self.assertEqual(run(self.dir, "--tick", "5", "--key", key).returncode, 0)
            songs.append(self.read("random.mid"))
        self.assertEqual(len(set(songs)), 1)
        run(self.dir, "--tick", "5")
        self.assertNotEqual(self.read("random.mid"), songs[0])

    def test_refused_sources_touch_nothing(self):
        cases = [
            ("missing", None, "missing"),
            ("a directory", "dir", "not a regular file"),
            ("too small", b"abc\r\n", "too small: 5 bytes"),
            ("too large", EXAMPLE * 417, "too large: 10008 bytes"),
            ("no CR", "あいうえお\nかきくけこ\n".encode("cp932"), "no CR LF"),
            ("one line", "あいうえおかき\r\n".encode("cp932"), "no other line"),
        ]
        for name, source, reason in cases:
            with self.subTest(name):
                for f in ("source.txt", "tmp.txt", "random.mid"):
                    path = os.path.join(self.dir, f)
                    if os.path.isdir(path):
                        os.rmdir(path)
                    elif os.path.exists(path):
                        os.remove(path)
                if source == "dir":
                    os.mkdir(os.path.join(self.dir, "source.txt"))
                elif source is not None:
                    self.write("source.txt", source)
                self.write("tmp.txt", b"old lyrics")
                r = run(self.dir, "--tick", "1")
                self.assertEqual(r.returncode, 1)
                err = r.stderr.decode("utf-8")
                self.assertTrue(err.startswith(CAPTION + "\n"), err)
                self.assertIn(reason, err)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(self.read("tmp.txt"), b"old lyrics")
                self.assertFalse(os.path.exists(os.path.join(self.dir, "random.mid")))

    def test_output_that_cannot_be_created(self):
        self.write("source.txt", EXAMPLE)
        os.mkdir(os.path.join(self.dir, "tmp.txt"))
        r = run(self.dir, "--tick", "1000")
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stderr.decode("utf-8").count("death"), 1)
        self.assertEqual(len(self.read("random.mid")), 3778)
        self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/"))

    def test_bad_options(self):
        for args in (["--tick"], ["--tick", "-1"], ["--tick", "4294967296"], ["--key", "12"],
                     ["--key", "H"], ["--frobnicate"], ["extra"]):
            with self.subTest(args=args):
                r = run(self.dir, *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn("usage: songgen", r.stderr.decode())
        r = run(self.dir, "--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn("--tick", r.stdout.decode())


if __name__ == "__main__":
    unittest.main()
