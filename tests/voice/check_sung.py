"""songgen --wav as a listener would judge it: the WAV's header and length,
each note sung in tune and on time, measured from the audio by aubio's
pitch tracker (checked first on synthetic tones), the level; and voices
that cannot sing, made from the real one.

    check_sung.py SONGGEN SOURCE_DIR VOICE
"""
import math
import os
import random
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sung_song  # noqa: E402
from sung_song import RATE, TEMPO, song_files  # noqa: E402

SONGGEN, SOURCES, VOICE = sys.argv[1:4]
del sys.argv[1:4]
song_files.SOURCES = SOURCES
FRAME = 0.005  # seconds
FULL_SCALE = 32768
# aubio's YIN in the frequency domain with a 5 ms hop: for the pitch an
# 85 ms window, which the tone test shows within a few cents down to 110 Hz;
# for where voicing starts a 21 ms one, which blurs a note's edges less.
TRACKER = ["aubiopitch", "-p", "yinfft", "-H", "240", "-u", "midi"]
PITCH_WINDOW, VOICING_WINDOW = 4096, 1024
# The MIDI range where a pitch counts as sung; the voicing track's higher
# limit keeps the octave slips of its short window, not the hiss of a
# consonant, which it hears near note 106.
LOWEST, HIGHEST, VOICING_HIGHEST = 36, 84, 96
# Kana whose consonant is voiceless, so that the vowel starts where voicing
# does (h, often voiced between vowels, left out).
UNVOICED_START = set("かきくけこさしすせそたちつてとぱぴぷぺぽ"
                     "カキクケコサシスセソタチツテトパピプペポ")
VOWELS = set("あいうえおアイウエオ")
GEMINATES = set("っッ")
LONG = set("ー゛゜")


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def track(path, window=PITCH_WINDOW, highest=HIGHEST):
    """(time in s, MIDI pitch or None) every 5 ms."""
    out = subprocess.run(TRACKER + ["-B", str(window), "-i", path], capture_output=True, text=True,
                         check=True).stdout
    frames = []
    for line in out.splitlines():
        t, p = map(float, line.split())
        frames.append((t, p if LOWEST <= p <= highest else None))
    return frames


def median_pitch(frames, start, end):
    voiced = [p for t, p in frames if start <= t <= end and p is not None]
    return statistics.median(voiced) if voiced else None


def longest_voiced(frames, start, end):
    best = run = 0
    for t, p in frames:
        if start <= t < end:
            run = run + 1 if p is not None else 0
            best = max(best, run)
    return best


def voicing_onset(frames, within):
    """Where the voiced run that holds the time within starts."""
    i = min(range(len(frames)), key=lambda k: abs(frames[k][0] - within))
    if frames[i][1] is None:
        return None
    while i > 0 and frames[i - 1][1] is not None:
        i -= 1
    return frames[i][0]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(math.ceil(fraction * len(ordered))) - 1)]


class TrackerTest(unittest.TestCase):
    """The tracker itself, on tones with harmonics the way a voice has them."""

    def test_tones_in_tune_and_on_time(self):
        with tempfile.TemporaryDirectory() as folder:
            for hz in (110, 165, 247, 311):
                tone = [int(6000 * (math.sin(2 * math.pi * hz * i / RATE) +
                                    0.5 * math.sin(4 * math.pi * hz * i / RATE) +
                                    0.3 * math.sin(6 * math.pi * hz * i / RATE)))
                        for i in range(int(0.25 * RATE))]
                path = os.path.join(folder, f"{hz}.wav")
                write_wav(path, [0] * (RATE // 2) + tone + [0] * (RATE // 2))
                frames = track(path)
                voicing = track(path, VOICING_WINDOW, VOICING_HIGHEST)
                cents = 100 * (median_pitch(frames, 0.575, 0.675) - (69 + 12 * math.log2(hz / 440)))
                with self.subTest(hz=hz):
                    self.assertLess(abs(cents), 10)
                    self.assertLess(abs(voicing_onset(voicing, 0.625) - 0.5), 0.011)


class SungSongTest(sung_song.SungExampleTest):
    songgen = SONGGEN

    def check_header(self, wav):
        self.assertEqual(wav[:4], b"RIFF")
        self.assertEqual(struct.unpack("<I", wav[4:8])[0], len(wav) - 8)
        self.assertEqual(wav[8:16], b"WAVEfmt ")
        # PCM, mono, 48000 Hz, 96000 bytes a second, 2 bytes a sample, 16 bits
        self.assertEqual(struct.unpack("<IHHIIHH", wav[16:36]), (16, 1, 1, RATE, 2 * RATE, 2, 16))
        self.assertEqual(wav[36:40], b"data")
        self.assertEqual(struct.unpack("<I", wav[40:44])[0], len(wav) - 44)

    def check_level(self, samples):
        peak = max(abs(s) for s in samples)
        rms = math.sqrt(sum(s * s for s in samples[::7]) / len(samples[::7]))
        self.assertLess(peak, FULL_SCALE - 1, "a sample is clipped")
        self.assertGreater(rms, 0.01 * FULL_SCALE, "the song is silent")
        self.assertLess(abs(sum(samples) / len(samples)), 0.001 * FULL_SCALE)

    def check_notes(self, notes, path, key):
        """In tune, voiced, and each vowel on its note; returns the figures."""
        frames, voicing = track(path), track(path, VOICING_WINDOW, VOICING_HIGHEST)
        cents, onsets, unvoiced = [], [], []
        for i, (pitch, onset, lyric) in enumerate(notes):
            start, end = onset * TEMPO, (onset + 60) * TEMPO
            if lyric[0] in GEMINATES:
                continue
            if longest_voiced(voicing, start, end) < 4:
                unvoiced.append((i, lyric))
            heard = median_pitch(frames, start + 0.3 * (end - start), start + 0.7 * (end - start))
            cents.append(100 * abs(heard - (pitch - 12)) if heard is not None else math.inf)
            after_rest = i == 0 or notes[i - 1][1] + 60 < onset
            if i > 0 and (lyric[0] in UNVOICED_START or (lyric[0] in VOWELS and after_rest)):
                heard_onset = voicing_onset(voicing, start + 0.4 * (end - start))
                onsets.append(abs(heard_onset - start) if heard_onset is not None else math.inf)
        self.assertEqual(unvoiced, [], f"key {key}: notes without a voiced stretch")
        in_tune = sum(c <= 50 for c in cents) / len(cents)
        self.assertGreaterEqual(in_tune, 0.95, f"key {key}: notes within 50 cents")
        self.assertGreater(len(onsets), 40)
        self.assertLessEqual(percentile(onsets, 0.95), 0.030, f"key {key}: vowel onsets")
        return in_tune, percentile(cents, 0.95), percentile(onsets, 0.95), len(onsets)

    def test_three_keys(self):
        for key in (0, 6, 11):
            with self.subTest(key=key):
                notes, wav = self.sing_example(key)
                self.check_header(wav)
                samples = struct.unpack(f"<{(len(wav) - 44) // 2}h", wav[44:])
                song_end = (notes[-1][1] + 60) * TEMPO
                self.assertLessEqual(abs(len(samples) / RATE - song_end), FRAME)
                self.check_level(samples)
                figures = self.check_notes(notes, self.path("song.wav"), key)
                print(f"key {key}: {figures[0]:.1%} of the notes within 50 cents, 95th percentile "
                      f"{figures[1]:.1f} cents; vowel onsets' 95th percentile {1000 * figures[2]:.1f} ms "
                      f"over {figures[3]} notes", file=sys.stderr)


class SungOutputTest(song_files.SongFolderTest):
    songgen = SONGGEN

    def test_standard_output_holds_the_file_bytes(self):
        self.assertEqual(self.song("examples/source.txt", 0, 1000, "--wav", "song.wav").returncode, 0)
        r = self.song("examples/source.txt", 0, 1000, "--wav", "-")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, self.read("song.wav"))

    def test_syllables_without_a_reading_named_once(self):
        cases = [  # name, source, the names (None: whatever they are, shown as text)
            ("kanji and letters", "さくら\r\n漢字のうた\r\nＡＢです\r\n".encode("cp932"), ["漢", "字", "Ａ", "Ｂ"]),
            # Read as CP932: syllables of NUL bytes and line ends among them.
            ("UTF-16 without a byte order mark", "さくらさくら\r\nはるのうた\r\n".encode("utf-16-le"), None),
        ]
        for name, source, names in cases:
            with self.subTest(name):
                r = self.song(source, 0, 1000, "--wav", "song.wav")
                self.assertEqual(r.returncode, 0, r.stderr)
                lines = r.stderr.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("songgen: sung on ん, having no reading: "), lines)
                shown = lines[0].split(": ")[-1].split("、")
                if names is not None:
                    self.assertEqual(sorted(shown), sorted(names))
                self.assertTrue(all(n and all(ord(c) >= 0x20 and c != "\x7f" for c in n) for n in shown), shown)
                self.assertEqual(len(shown), len(set(shown)), shown)
                self.assertGreater(os.path.getsize(self.path("song.wav")), 44)

    def test_bad_options(self):
        for args in (["--wav", "-", "--ust", "-"], ["--musicxml", "-", "--wav", "-"], ["--wav"],
                     ["--wav", "a.wav", "--octave", "4"], ["--octave", "-"], ["--voice", ""]):
            with self.subTest(args=args):
                r = self.song("examples/source.txt", 0, 1000, *args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(b"usage: songgen", r.stderr)


def truncated(voice):
    return voice[:len(voice) // 2]


def data_start(voice):
    return voice.index(b"[DATA]\n") + 7


def header_lines(voice):
    return voice[:data_start(voice)].decode("ascii").split("\n")


def part(voice, key):
    """(first, end) in the file of the first range of key in [POSITION]."""
    for line in header_lines(voice):
        if line.startswith(key + ":"):
            first, last = map(int, line.split(":")[1].split(",")[0].split("-"))
            return data_start(voice) + first, data_start(voice) + last + 1
    raise KeyError(key)


def with_header_line(voice, key, value):
    """The voice with the line of key given value, or left out for None."""
    lines = [line for line in header_lines(voice) if not (line.startswith(key + ":") and value is None)]
    lines = [f"{key}:{value}" if line.startswith(key + ":") else line for line in lines]
    return "\n".join(lines).encode("ascii") + voice[data_start(voice):]


def past_the_end(voice):
    """The last declared range made to end a byte past the data."""
    first = part(voice, "GV_TREE[LF0]")[0] - data_start(voice)
    return with_header_line(voice, "GV_TREE[LF0]", f"{first}-{len(voice) - data_start(voice)}")


def rate_of(rate):
    return lambda voice: voice.replace(b"SAMPLING_FREQUENCY:48000", f"SAMPLING_FREQUENCY:{rate}".encode(), 1)


def leaves_past_their_pdfs(voice):
    """Every leaf mgc_s2_1NN of the spectrum's state-2 tree made mgc_s2_9NN,
    past its 183 PDFs, at the same length."""
    first, end = part(voice, "STREAM_TREE[MCP]")
    tree = voice[first:end]
    state2 = slice(tree.index(b"{*}[2]"), tree.index(b"{*}[3]"))
    renamed = re.sub(rb'"mgc_s2_1(\d\d)"', rb'"mgc_s2_9\1"', tree[state2])
    return voice[:first] + tree[:state2.start] + renamed + tree[state2.stop:] + voice[end:]


def pdf_count(count):
    """The spectrum's first PDF count made count."""
    def make(voice):
        first = part(voice, "STREAM_PDF[MCP]")[0]
        return voice[:first] + struct.pack("<I", count) + voice[first + 4:]
    return make


def byte_at(find, offset, value):
    """The byte offset bytes after find (bytes) made value."""
    def make(voice):
        at = voice.index(find) + offset
        return voice[:at] + value + voice[at + 1:]
    return make


def quote_left_open(voice):
    """The duration tree's last closing quote made a space: the engine
    would read on past the tree for its end."""
    end = part(voice, "DURATION_TREE")[1]
    at = voice.rindex(b'"', 0, end)
    return voice[:at] + b" " + voice[at + 1:]


# A short source: the table's voices are refused before any singing.
SHORT_SOURCE = "さくらさくら\r\nはるのうた\r\n".encode("cp932")
# Resident memory one songgen run may take (KB), the voice's checks
# included; a run that believed a vector length of 35000 took 733 MB.
MEMORY_LIMIT_KB = 400 * 1024


class BadVoiceTest(song_files.SongFolderTest):
    songgen = SONGGEN
    CASES = [  # name, the file made from the real voice (None: no file), what stderr says
        ("missing", None, "cannot be opened"),
        ("empty", lambda voice: b"", "is empty"),
        ("truncated", truncated, "is cut short"),
        ("random bytes", lambda voice: random.Random(24).randbytes(len(voice)), "is not a voice"),
        ("declared past the end", past_the_end, "is cut short"),
        ("another rate", rate_of(16000), "cannot sing the song: its sampling rate"),
        ("a phoneme it lacks", lambda voice: voice.replace(b'"*^ky-*"', b'"*^qq-*"'), "(ky)"),
        ("leaves past their PDFs", leaves_past_their_pdfs, "is damaged"),
        ("one leaf past its PDFs", byte_at(b'"mgc_s2_183"', 8, b"9"), "is damaged"),
        ("the spectrum's OPTION line left out", lambda voice: with_header_line(voice, "OPTION[MCP]", None),
         "is not a voice"),
        ("a byte of that OPTION line changed", byte_at(b"OPTION[MCP]", 3, b"X"), "is not a voice"),
        ("a PDF count of 0xFFFFFFFF", pdf_count(0xFFFFFFFF), "is damaged"),
        ("a PDF count of 0x10000000", pdf_count(0x10000000), "is damaged"),
        ("a PDF count of 0x01000000", pdf_count(0x01000000), "is damaged"),
        ("a vector length of 999999999", lambda voice: with_header_line(voice, "VECTOR_LENGTH[MCP]", 999999999),
         "is damaged"),
        ("a vector length of 35000", lambda voice: with_header_line(voice, "VECTOR_LENGTH[MCP]", 35000),
         "is damaged"),
        ("a tree node id changed", byte_at(b' -154 R-Phone_u ', 3, b"0"), "is damaged"),
        ("a tree's quote left open", quote_left_open, "is damaged"),
        ("two VECTOR_LENGTH lines", lambda voice: voice.replace(b"VECTOR_LENGTH[MCP]:35\n",
                                                                b"VECTOR_LENGTH[MCP]:35\nVECTOR_LENGTH[MCP]:36\n"),
         "is not a voice"),
        ("a folder", "folder", "is not a file"),
        ("a FIFO", "fifo", "is not a file"),
    ]

    def make_voice(self, voice, make):
        name = self.path("bad.htsvoice")
        if make == "folder":
            os.mkdir(name)
        elif make == "fifo":
            os.mkfifo(name)
        elif make is not None:
            with open(name, "wb") as f:
                f.write(make(voice))

    def sing_measured(self, *args):
        """songgen's exit status, standard error and peak resident memory (KB)."""
        self.write("source.txt", SHORT_SOURCE)
        with open(self.path("err.txt"), "wb") as err:
            p = subprocess.Popen([self.songgen, "--tick", "1000", *args], cwd=self.dir,
                                 stdout=subprocess.DEVNULL, stderr=err)
            _, status, usage = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        return p.returncode, self.read("err.txt").decode("utf-8"), usage.ru_maxrss

    def test_bad_voices(self):
        with open(VOICE, "rb") as f:
            voice = f.read()
        for name, make, said in self.CASES:
            with self.subTest(name):
                self._dir.cleanup()
                os.mkdir(self.dir)
                self.make_voice(voice, make)
                status, message, memory = self.sing_measured("--ust", "song.ust", "--wav", "song.wav",
                                                             "--voice", "bad.htsvoice")
                self.assertEqual(status, 3, message)
                self.assertIn("songgen: the voice bad.htsvoice", message)
                self.assertIn(said, message)
                self.assertEqual(message.count("\n"), 1, message)
                self.assertLess(memory, MEMORY_LIMIT_KB)
                for written in ("tmp.txt", "random.mid", "song.ust"):
                    self.assertTrue(os.path.getsize(self.path(written)) > 0, written)
                self.assertFalse(os.path.exists(self.path("song.wav")))
                self.assertFalse(os.path.exists(self.path("song.wav.new")))


class SharedVoiceTest(unittest.TestCase):
    """Runs that sing with one voice at once all read it."""

    def test_four_runs_at_once(self):
        with tempfile.TemporaryDirectory() as root:
            folders = [os.path.join(root, str(i)) for i in range(4)]
            runs = []
            for folder in folders:
                os.mkdir(folder)
                with open(os.path.join(folder, "source.txt"), "wb") as f:
                    f.write(SHORT_SOURCE)
                runs.append(subprocess.Popen([SONGGEN, "--tick", "1000", "--wav", "song.wav", "--voice", VOICE],
                                             cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
            for p in runs:
                _, err = p.communicate(timeout=240)
                self.assertEqual(p.returncode, 0, err)
            wavs = []
            for folder in folders:
                with open(os.path.join(folder, "song.wav"), "rb") as f:
                    wavs.append(f.read())
            self.assertGreater(len(wavs[0]), 44)
            self.assertEqual(wavs, [wavs[0]] * 4)


if __name__ == "__main__":
    unittest.main()
