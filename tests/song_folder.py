"""A test in a fresh folder of its own, where songgen makes songs: what
songgen's own test and the score and UST tests share."""
import os
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fixture(name):
    with open(os.path.join(SOURCE_DIR, "tests", "fixtures", name), "rb") as f:
        return f.read()


def run(songgen, folder, *args):
    return subprocess.run([songgen, *args], cwd=folder, capture_output=True, timeout=600)


class SongFolderTest(unittest.TestCase):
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

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def song(self, source, key, tick, *more):
        """songgen on source (bytes, or a file of the project) in key at tick."""
        if not isinstance(source, bytes):
            with open(os.path.join(SOURCE_DIR, source), "rb") as f:
                source = f.read()
        self.write("source.txt", source)
        return run(self.songgen, self.dir, "--tick", str(tick), "--key", str(key), *more)

    def made(self, source, key, tick, *more):
        """song(), which must succeed and print the lyrics of tmp.txt."""
        r = self.song(source, key, tick, *more)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), self.read("tmp.txt").decode("cp932") + "\n")
        return r
