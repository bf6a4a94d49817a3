"""The three-line example, key C, tick 1000: songgen's files against the
figures worked out by hand, read back with mido, and against the model.

usage: worked_example.py SONGGEN
"""
import os
import sys
import tempfile

import check_midi
import compare_model
import songmodel

SOURCE = check_midi.EXAMPLE
FIRST_ROW = ("きょうは/きょうは/はれ/さくら/きょうは/さくら/きょうは/はれ/さくら/は"
             "\r\n").encode("cp932")
# (syllable, pitch, rest after it in ticks) of the first eleven notes
FIRST_NOTES = [
    ("きょ", 62, 0), ("う", 64, 0), ("は", 62, 300),
    ("きょ", 60, 0), ("う", 57, 0), ("は", 60, 300),
    ("は", 62, 0), ("れ", 64, 840),
    ("さ", 67, 0), ("く", 69, 0), ("ら", 67, 300),
]
TRACK_START = bytes.fromhex("91 3E 7F 00 FF 05 04 82 AB 82 E5 3C 91 3E 00 00 91 40 7F 00")
LENGTH_FIELD = bytes.fromhex("00 00 0E AC")
# the scale notes of the keys C, Db, D ... B
SCALES = (
    "57 60 62 64 67 69 72 74", "58 61 63 65 68 70 73 75", "57 59 62 64 66 69 71 74",
    "58 60 63 65 67 70 72 75", "59 61 64 66 68 71 73", "57 60 62 65 67 69 72 74",
    "58 61 63 66 68 70 73 75", "57 59 62 64 67 69 71 74", "58 60 63 65 68 70 72 75",
    "57 59 61 64 66 69 71 73", "58 60 62 65 67 70 72 74", "59 61 63 66 68 71 73 75",
)
DELTAS = {0: "00", 127: "7F", 128: "81 00", 300: "82 2C", 480: "83 60", 960: "87 40"}


def check_model_figures():
    """The model itself against figures worked out by hand."""
    rng = songmodel.Random(1000)
    check_midi.expect([rng.draw() for _ in range(4)] == [3304, 8221, 26849, 14038], "draws")
    scales = [[int(n) for n in row.split()] for row in SCALES]
    check_midi.expect([songmodel.build_scale(k) for k in range(12)] == scales, "scales")
    for ticks, hex_text in DELTAS.items():
        check_midi.expect(songmodel.put_delta(ticks) == bytes.fromhex(hex_text), f"delta {ticks}")
    plain = [songmodel.Syllable(bytes.fromhex("82A0"), False)] * 256
    events = songmodel.compose_melody(plain, scales[0], songmodel.Random(0))
    check_midi.expect(events[4:10] == bytes.fromhex("FF 05 02 82 A0 3C"), "lyric event")
    check_midi.expect(songmodel.song_file(events)[18:22] == bytes.fromhex("00 00 0E 0B"),
                      "length of a song without phrase ends")


def check_files(folder, files):
    lyrics, midi = files["tmp.txt"], files["random.mid"]
    check_midi.expect(len(SOURCE) == 24, "the source is 24 bytes")
    check_midi.expect(lyrics.startswith(FIRST_ROW), f"first row {lyrics[:80]!r}")
    notes = check_midi.read_notes(os.path.join(folder, "random.mid"))
    got = [(n.lyric.decode("cp932"), n.pitch, n.rest) for n in notes[:len(FIRST_NOTES)]]
    check_midi.expect(got == FIRST_NOTES, f"first notes {got}")
    check_midi.expect(midi[30:30 + len(TRACK_START)] == TRACK_START, "track start")
    check_midi.expect(midi[18:22] == LENGTH_FIELD, f"length field {midi[18:22].hex()}")
    check_midi.check_song(folder, 0)
    song = songmodel.generate(SOURCE, 1000, 0)
    check_midi.expect((lyrics, midi) == (song.lyrics, song.midi), "the model differs")


def main():
    songgen = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="worked-example-") as folder:
        status, stdout, _, files = compare_model.run_in(folder, songgen, SOURCE, 1000, 0)
        try:
            check_model_figures()
            check_midi.expect(status == 0, f"songgen status {status}")
            check_midi.expect(stdout.startswith(FIRST_ROW.decode("cp932").encode()), "stdout")
            check_files(folder, files)
        except Exception as failure:          # mido raises on broken files
            print(f"FAILED: {failure}")
            return 1
    print("worked example: files, first notes and length field as worked out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
