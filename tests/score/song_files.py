"""What the score and UST tests share: the folder where songgen makes songs
(tests/song_folder.py, shared with songgen's own test), the fixtures, and
the notes of random.mid as mido reads them."""
import os
import sys

import mido

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from song_folder import SongFolderTest, fixture, run  # noqa: E402, F401  (tests/, above this folder)

TICKS_PER_QUARTER = 120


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
