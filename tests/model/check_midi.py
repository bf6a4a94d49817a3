"""Reads songs made by songgen with readers we did not write (mido, timidity)
and checks what every "random.mid" must hold.

usage: check_midi.py SONGGEN
Runs SONGGEN on the three-line example and on a few random kana sources.
"""
import os
import random
import subprocess
import sys
import tempfile
from collections import namedtuple

import mido

import songmodel
import sources

NOTES = 256
TEMPO = 458015           # microseconds per quarter note
CHANNEL = 1              # the second MIDI channel
EXAMPLE = "さくら\r\nきょうは\r\nはれ\r\n".encode("cp932")

Note = namedtuple("Note", "pitch lyric start rest")


class CheckFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CheckFailed(what)


def check_note_on(msg, velocity, time, what):
    expect(msg.type == "note_on" and msg.channel == CHANNEL, f"{what}: {msg}")
    expect(msg.velocity == velocity and msg.time == time, f"{what}: {msg}")


def read_notes(path):
    """The notes of a song file, its layout checked by mido on the way.

    Every note is three events: note-on 127, the lyric at the same tick,
    note-on 0 after 60 ticks; the delta of the next note-on is the rest."""
    song = mido.MidiFile(path, charset="latin1")  # latin-1 keeps the raw bytes
    expect(song.type == 1 and len(song.tracks) == 1, "format 1 with one track")
    expect(song.ticks_per_beat == 120, f"division {song.ticks_per_beat}")
    msgs = list(song.tracks[0])
    expect(len(msgs) == 2 + 3 * NOTES, f"{len(msgs)} events")
    tempo = msgs[0]
    expect(tempo.type == "set_tempo" and tempo.tempo == TEMPO and tempo.time == 0, f"{tempo}")
    expect(msgs[-1].type == "end_of_track", f"last event {msgs[-1]}")
    notes, tick = [], 0
    for i in range(NOTES):
        on, lyric, off = msgs[1 + 3 * i:4 + 3 * i]
        tick += on.time
        check_note_on(on, 127, on.time if i else 0, f"note {i + 1} start")
        expect(lyric.type == "lyrics" and lyric.time == 0, f"note {i + 1} lyric {lyric}")
        check_note_on(off, 0, 60, f"note {i + 1} end")
        expect(off.note == on.note, f"note {i + 1} ends another pitch")
        rest = msgs[4 + 3 * i].time
        notes.append(Note(on.note, lyric.text.encode("latin1"), tick, rest))
        tick += 60
    return notes


def check_track_length(path):
    """The track chunk ends where the file ends."""
    with open(path, "rb") as f:
        data = f.read()
    expect(int.from_bytes(data[18:22], "big") == len(data) - 22, "track length field")


def check_melody(notes, key):
    """Pitches walk the key's scale by single steps; phrases start on bars."""
    scale = songmodel.build_scale(key)
    degrees = [scale.index(n.pitch) if n.pitch in scale else None for n in notes]
    expect(None not in degrees, f"pitch outside the scale of key {key}")
    expect(degrees[0] == 2, "first note is scale note 2")
    expect(all(abs(a - b) == 1 for a, b in zip(degrees, degrees[1:])), "scale steps")
    for a, b in zip(notes, notes[1:]):
        expect(a.rest <= 900, f"rest {a.rest}")
        expect(a.rest == 0 or b.start % 480 == 0, f"phrase at tick {b.start} off the bar")


def check_lyrics(notes, lyric_file):
    """Every lyric is one kana, maybe with a small one; together they are
    the text of "tmp.txt" without its phrase marks and line breaks."""
    for n in notes:
        text = n.lyric.decode("cp932")
        expect(len(n.lyric) in (2, 4) and len(text) == len(n.lyric) // 2, f"lyric {text}")
    with open(lyric_file, "rb") as f:
        plain = f.read().replace(b"/", b"").replace(b"\r\n", b"")
    expect(b"".join(n.lyric for n in notes) == plain, "lyrics differ from tmp.txt")


def check_with_timidity(path):
    """timidity exits 0 even on broken files, so its report is read as well."""
    done = subprocess.run(["timidity", "-Ol", "-o", "-", path], capture_output=True)
    report = done.stdout + done.stderr
    expect(done.returncode == 0, f"timidity status {done.returncode}")
    expect(b"Format: 1  Tracks: 1  Divisions: 120" in report, "timidity header")
    expect(b"256 times note on" in report, "timidity note count")
    expect(b"Warning" not in report and b"Error" not in report, f"timidity: {report!r}")


def check_song(folder, key):
    path = os.path.join(folder, "random.mid")
    check_track_length(path)
    notes = read_notes(path)
    check_melody(notes, key)
    check_lyrics(notes, os.path.join(folder, "tmp.txt"))
    check_with_timidity(path)


def songs(rng, count):
    """The example, then kana sources of a few shapes with random ticks, keys."""
    yield EXAMPLE, 1000, 0
    shapes = (sources.few_lines, sources.many_lines, sources.empty_lines,
              sources.single_long_line, sources.near_largest)
    for _ in range(count):
        yield rng.choice(shapes)(rng), rng.getrandbits(32), rng.randrange(12)


def main():
    songgen, checked = os.path.abspath(sys.argv[1]), 0
    for source, tick, key in songs(random.Random(1234), 8):
        with tempfile.TemporaryDirectory(prefix="check-midi-") as folder:
            with open(os.path.join(folder, "source.txt"), "wb") as f:
                f.write(source)
            cmd = [songgen, "--tick", str(tick), "--key", str(key)]
            if subprocess.run(cmd, cwd=folder, capture_output=True).returncode == 1:
                continue                      # a refused source writes no song
            try:
                check_song(folder, key)
            except Exception as failure:      # mido raises on broken files
                print(f"FAILED tick {tick} key {key} source {source.hex()}: {failure}")
                return 1
            checked += 1
    print(f"{checked} songs read by mido and timidity")
    return 0 if checked >= 5 else 1


if __name__ == "__main__":
    sys.exit(main())
