"""songgen as a script would use it: exit codes, messages and files."""
import os
import re
import shutil
import subprocess
import sys
import unittest

import source_rows
from song_folder import SOURCE_DIR, SongFolderTest, fixture

SONGGEN = os.environ.get("SONGGEN") or sys.argv.pop(1)
EXAMPLE = "さくら\r\nきょうは\r\nはれ\r\n".encode("cp932")
CAPTION = "source.txt読み込み失敗"
# What standard error says of each refusal, for a source of size bytes.
REASONS = {
    source_rows.NOT_OPENED: lambda size: "missing",
    source_rows.TOO_SMALL: lambda size: f"too small: {size} bytes",
    source_rows.TOO_LARGE: lambda size: (f"too large: {size} bytes" if size > 10000
                                         else "too large once converted to CP932"),
    source_rows.NO_LINE_END: lambda size: "no CR LF",
    source_rows.NO_LINE_CHANGE: lambda size: "no other line",
    source_rows.BAD_ENCODING: lambda size: "byte order mark, but is not valid",
}


# songgen.exe under Wine, through a script that keeps its output and then
# prints it (tests/wine/wine-run.sh): its own writes never meet this
# process's descriptors, nor its calls strace.
UNDER_WINE = SONGGEN.endswith("-wine.sh")
# A library that makes songgen's allocations or iconv fail (tests/fault/preload_faults.cpp);
# unset where it cannot be loaded (Windows, sanitizers).
PRELOAD_FAULTS = os.environ.get("RS_PRELOAD_FAULTS")
WORK_BUFFER_SIZE = 17000  # kWorkBufferSize, common/records.h
TRACK_BUFFER_SIZE = 10000  # kTrackBufferSize


# Generous: a run that sings the whole song takes minutes under the
# sanitizers on a busy two-core machine; the bound only stops a hang.
RUN_TIMEOUT_S = 600


def run(folder, *args, stdout=subprocess.PIPE, env=None):
    return subprocess.run([SONGGEN, *args], cwd=folder, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=RUN_TIMEOUT_S, env=env)


def with_faults(**faults):
    return dict(os.environ, LD_PRELOAD=PRELOAD_FAULTS, **faults)


class SongGenTest(SongFolderTest):
    songgen = SONGGEN

    def test_prints_the_lyrics_it_wrote(self):
        self.write("source.txt", EXAMPLE)
        r = run(self.dir, "--tick", "1000")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), self.read("tmp.txt").decode("cp932") + "\n")
        self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/きょうは/はれ/さくら/"))
        self.assertEqual(self.read("tmp.txt"), fixture("example-c-1000.txt"))
        self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))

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
        for row in source_rows.ROWS:
            if row.refusal == source_rows.USABLE:
                continue
            with self.subTest(row.name):
                for f in ("source.txt", "tmp.txt", "random.mid"):
                    if os.path.exists(os.path.join(self.dir, f)):
                        os.remove(os.path.join(self.dir, f))
                if row.source is not None:
                    self.write("source.txt", row.source)
                self.write("tmp.txt", b"old lyrics")
                r = run(self.dir, "--tick", str(row.tick), "--key", str(row.key))
                self.assertEqual(r.returncode, 1)
                err = r.stderr.decode("utf-8")
                self.assertTrue(err.startswith(CAPTION + "\n"), err)
                size = 0 if row.source is None else len(row.source)
                self.assertIn(REASONS[row.refusal](size), err)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(self.read("tmp.txt"), b"old lyrics")
                self.assertFalse(os.path.exists(os.path.join(self.dir, "random.mid")))

    def test_source_that_is_a_directory(self):
        os.mkdir(os.path.join(self.dir, "source.txt"))
        r = run(self.dir, "--tick", "1")
        self.assertEqual(r.returncode, 1)
        self.assertIn("source.txt is not a regular file", r.stderr.decode("utf-8"))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "tmp.txt")))

    def test_utf8_gives_the_song_of_its_cp932_text(self):
        cp932 = "さくら\r\nきょうは\r\nはれ　ＡＢ\r\n".encode("cp932")
        self.write("source.txt", cp932)
        want = run(self.dir, "--tick", "4321", "--key", "3")
        want_files = self.read("tmp.txt"), self.read("random.mid")
        self.write("source.txt", "さくら\nきょうは\nはれ AB😀\x07\n".encode())
        got = run(self.dir, "--tick", "4321", "--key", "3")
        self.assertEqual(got.returncode, 0, got.stderr)
        self.assertEqual((self.read("tmp.txt"), self.read("random.mid")), want_files)
        self.assertEqual(got.stdout, want.stdout)
        self.assertEqual(got.stderr.decode(),
                         "source.txt line 3: left out: 😀 (U+1F600), U+0007\n")
        self.assertEqual(want.stderr, b"")

    def test_output_that_cannot_be_created(self):
        self.write("source.txt", EXAMPLE)
        os.mkdir(os.path.join(self.dir, "tmp.txt"))
        r = run(self.dir, "--tick", "1000")
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stderr.decode("utf-8").count("death"), 1)
        self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))
        self.assertTrue(r.stdout.decode("utf-8").startswith("きょうは/"))

    @unittest.skipUnless(shutil.which("strace") and not UNDER_WINE, "no strace")
    def test_each_replace_flushes_its_folder(self):
        self.write("source.txt", EXAMPLE)
        trace = os.path.join(self.dir, "trace")
        r = subprocess.run(["strace", "-qq", "-o", trace, "-e", "trace=rename,openat,fsync",
                            SONGGEN, "--tick", "1000"], cwd=self.dir, capture_output=True)
        if r.returncode != 0 and not os.path.exists(os.path.join(self.dir, "random.mid")):
            self.skipTest("strace cannot trace here: " + r.stderr.decode())
        with open(trace) as f:
            calls = f.read()
        # After each rename: the folder opened, then flushed by its descriptor.
        flushed = re.findall(r'rename\("(\S+)\.new", "\1"\) += 0\n'
                             r'openat\(AT_FDCWD, "\.", [^)]*O_DIRECTORY[^)]*\) += (\d+)\n'
                             r'fsync\(\2\) += 0\n', calls)
        self.assertEqual([name for name, _ in flushed], ["tmp.txt", "random.mid"], calls)

    @unittest.skipIf(UNDER_WINE, "the script that runs songgen.exe prints its output")
    def test_standard_output_that_cannot_be_written(self):
        self.write("source.txt", EXAMPLE)
        for args in (["--tick", "1000"], ["--tick", "1000", "--musicxml", "-"],
                     ["--tick", "1000", "--ust", "-"], ["--tick", "1000", "--wav", "-"], ["--help"]):
            # A full disk, and a pipe whose reader has gone, which must not
            # end songgen by a signal before it says so.
            for target in ("/dev/full", "closed pipe"):
                with self.subTest(args=args, target=target):
                    if target == "/dev/full":
                        out = open(target, "wb")
                    else:
                        reader, writer = os.pipe()
                        os.close(reader)
                        out = os.fdopen(writer, "wb")
                    with out:
                        r = run(self.dir, *args, stdout=out)
                    self.assertEqual(r.returncode, 3, r.stderr)
                    self.assertEqual(r.stderr.decode().splitlines(), ["songgen: standard output could not be written"])
        self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))

    @unittest.skipUnless(PRELOAD_FAULTS, "no fault library here")
    def test_what_the_system_cannot_give(self):
        cases = [
            ("no memory for the work buffer", {"RS_FAIL_ALLOCATION": str(WORK_BUFFER_SIZE)},
             EXAMPLE, "death"),
            ("no memory for the track buffer", {"RS_FAIL_ALLOCATION": str(TRACK_BUFFER_SIZE)},
             EXAMPLE, "death"),
            ("UTF-8 where iconv has no CP932", {"RS_FAIL_ICONV": "1"},
             "さくら\nきょうは\nはれ\n".encode(), "cannot convert text to CP932"),
        ]
        for name, faults, source, said in cases:
            with self.subTest(name):
                self.write("source.txt", source)
                self.write("tmp.txt", b"old lyrics")
                r = run(self.dir, "--tick", "1000", env=with_faults(**faults))
                self.assertEqual(r.returncode, 3)
                self.assertEqual(r.stderr.decode("utf-8").count(said), 1, r.stderr)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(self.read("tmp.txt"), b"old lyrics")
                self.assertFalse(os.path.exists(os.path.join(self.dir, "random.mid")))
        self.write("source.txt", EXAMPLE)
        r = run(self.dir, "--tick", "1000", env=with_faults(RS_FAIL_ICONV="1"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("random.mid"), fixture("example-c-1000.mid"))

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

    def test_documents_give_the_usage_of_help(self):
        """The manual page and the Windows readme name the options and exit
        statuses that --help names."""
        help_text = run(self.dir, "--help").stdout.decode()
        usage = help_text.splitlines()[0].removeprefix("usage: ")
        statuses = re.search(r"Exit status: (.*)", help_text, re.S).group(1)
        codes = re.findall(r"(?:^|; )(\d) ", statuses.replace("\n", " "))
        page = read_source("tools/songgen.1.in").replace("\\-", "-")
        synopsis = re.search(r"\.SH SYNOPSIS\n(.*?)\.SH", page, re.S).group(1)
        # .RB and .IR join their words: "[ --tick" is "[--tick".
        self.assertEqual(" ".join(re.sub(r"^\.[A-Z]+ ", "", line).replace(" ", "")
                                  for line in synopsis.splitlines()), usage)
        exits = re.search(r"\.SH EXIT STATUS\n(.*?)\.SH", page, re.S).group(1)
        self.assertEqual(re.findall(r"\.TP\n(\d)\n", exits), codes)
        readme = read_source("packaging/readme-windows.txt.in")
        self.assertIn("  " + usage + "\n", readme)
        self.assertEqual(re.findall(r"^  (\d)  ", readme, re.M), codes)
        for option in re.findall(r"--\w+", usage):
            self.assertIn("\n.B" + ("I " if option != "--help" else " ") + option, page)
            self.assertIn("\n  " + option, readme)


def read_source(path):
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8-sig") as f:
        return f.read()


if __name__ == "__main__":
    unittest.main()
