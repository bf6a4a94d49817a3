"""The figures of the sung song that the checks and the benchmark share:
the pitch's moves between notes and its motion within them (from
pitch_track's F0), and the aperiodic sound before a vowel."""
import numpy as np

import pitch_track
from sung_song import TEMPO

FRAME = 0.005
NOTE_FRAMES = 60 * TEMPO / FRAME  # every note of a song: 60 ticks, about 46 frames
BEFORE, AFTER = 25, 32  # frames around an onset that a move's figures look at


def move_figures(cents, onset, change):
    """(10 % time, 90 % time in ms from the onset, cents past the new note,
    cents away from the change before it) of the move of change cents at
    frame onset of cents (the track less the pitch before), or None where a
    frame around it is unvoiced."""
    window = cents[onset - BEFORE:onset + AFTER] * (1 if change > 0 else -1)
    if len(window) < BEFORE + AFTER or np.isnan(window).any():
        return None
    target = abs(change)
    at10 = int(np.argmax(window >= 0.1 * target))
    at90 = int(np.argmax(window >= 0.9 * target))
    return ((at10 - BEFORE) * 1000 * FRAME, (at90 - BEFORE) * 1000 * FRAME,
            float(np.max(window[BEFORE:]) - target), float(-np.min(window[:BEFORE])))


def within_note(cents, start):
    """(standard deviation over 25 % to 55 % of the note, median over 30 % to
    70 %) in cents of the note at frame start, or None where unvoiced."""
    middle = cents[int(start + 0.25 * NOTE_FRAMES):int(start + 0.55 * NOTE_FRAMES)]
    centre = cents[int(start + 0.3 * NOTE_FRAMES):int(start + 0.7 * NOTE_FRAMES)]
    if np.isnan(middle).any() or np.isnan(centre).any():
        return None
    return float(np.std(middle)), float(np.median(centre))



def song_motion(samples, notes):
    """The move_figures of every change of pitch between joined notes (steps
    under three semitones, and leaps) and the within_note figures of every
    note, where voiced throughout."""
    track = pitch_track.track(samples)
    moves, leaps, heard = [], [], []
    for i, (pitch, onset, lyric) in enumerate(notes):
        start = int(round(onset * TEMPO / FRAME))
        figures = within_note(track * 100 - (pitch - 12) * 100, start)
        if figures is not None:
            heard.append(figures)
        before = notes[i - 1][0] if i > 0 else pitch
        if i > 0 and notes[i - 1][1] + 60 == onset and pitch != before:
            move = move_figures(track * 100 - (before - 12) * 100, start, (pitch - before) * 100)
            if move is not None:
                (leaps if abs(pitch - before) >= 3 else moves).append(move)
    return moves, leaps, heard


def aperiodic_before(flags, onset_s, look_ms=150, past_ms=10):
    """ms of the longest run of aperiodic 1 ms flags from look_ms before
    onset_s (seconds) to past_ms after it."""
    best = run = 0
    start = int(onset_s * 1000) - look_ms
    for f in range(max(0, start), min(len(flags), int(onset_s * 1000) + past_ms)):
        run = run + 1 if flags[f] else 0
        best = max(best, run)
    return best
