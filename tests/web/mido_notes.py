"""The notes of a MIDI file as mido reads it, as JSON on standard output:
{"ppq": ticks a quarter, "tempo": the first tempo in microseconds a quarter,
"notes": [[onset in ticks, note number], ...]}.

usage: mido_notes.py FILE
"""
import json
import sys

import mido

song = mido.MidiFile(sys.argv[1])
tempo, ticks, notes = None, 0, []
for msg in mido.merge_tracks(song.tracks):
    ticks += msg.time
    if msg.type == "set_tempo" and tempo is None:
        tempo = msg.tempo
    if msg.type == "note_on" and msg.velocity > 0:
        notes.append([ticks, msg.note])
print(json.dumps({"ppq": song.ticks_per_beat, "tempo": tempo, "notes": notes}))
