"""Checks that tmp.txt and random.mid in a folder are one complete song and
that the dialog's result box showed the lyrics of that song:

    check_song.py FOLDER RESULT_TEXT_FILE

RESULT_TEXT_FILE holds the result box's text as UTF-8.
"""
import sys

import mido

HEADER = bytes.fromhex("4D546864 00000006 0001 0001 0078 4D54726B")
TEMPO = bytes.fromhex("00 FF5103 06FD1F 00")


def main():
    folder, result_file = sys.argv[1:3]
    with open(folder + "/tmp.txt", "rb") as f:
        lyrics = f.read().decode("cp932")
    with open(result_file, "rb") as f:
        shown = f.read().decode("utf-8")
    with open(folder + "/random.mid", "rb") as f:
        song = f.read()
    failures = []
    if shown != lyrics:
        failures.append("the result box does not show tmp.txt")
    length = int.from_bytes(song[18:22], "big")
    if song[:18] != HEADER or song[22:30] != TEMPO:
        failures.append("random.mid does not begin with the header and the tempo")
    if length != len(song) - 22 or not song.endswith(b"\xFF\x2F\x00"):
        failures.append("random.mid: track length %d for %d bytes, or no end of track"
                        % (length, len(song)))
    sung = [m.text for m in mido.MidiFile(folder + "/random.mid", charset="cp932")
            if m.type == "lyrics"]
    syllables = lyrics.replace("/", "").replace("\r\n", "")
    if len(sung) != 256 or "".join(sung) != syllables:
        failures.append("random.mid sings %d syllables, not the 256 of tmp.txt" % len(sung))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
