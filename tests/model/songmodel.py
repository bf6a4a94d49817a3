"""A model of one generation, written apart from the engine to check it.

generate(source, tick, key) returns the bytes of "tmp.txt", "random.mid" and
the lyric text shown in the dialog, or None when the source is refused.
It is written for clarity, not speed, and shares no code with the engine.
"""
from collections import namedtuple

import unicode_source

CR = 0x0D
MIN_SIZE, MAX_SIZE = 10, 10000
MAX_LINES = 999          # CR bytes counted; later line starts are ignored
RECORDS = 1000           # syllables extracted, whatever the song uses
SONG_NOTES = 256
RING_SIZE = 5
DRAW_LIMIT = 1 << 20     # draws allowed for the line change of one syllable
ROW_SYLLABLES = 26
NOTE_TICKS, BAR_TICKS = 60, 480

SMALL_KANA = frozenset(bytes.fromhex(h) for h in (
    "829F 82A1 82A3 82A5 82A7 82E1 82E3 82E5 "
    "8340 8342 8344 8346 8348 8383 8385 8387").split())

PENTATONIC_STEPS = (3, 2, 2, 3, 2)

HEADER_HEAD = bytes.fromhex("4D546864 00000006 0001 0001 0078 4D54726B")
HEADER_TAIL = bytes.fromhex("00 FF5103 06FD1F 00")   # tempo 458015 us/quarter
END_OF_TRACK = bytes.fromhex("FF2F00")

Syllable = namedtuple("Syllable", "text phrase_end")
Song = namedtuple("Song", "lyrics midi display syllables")


class Random:
    """The 32-bit linear congruential generator; draws are 0 to 32767."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def draw(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def build_scale(key):
    """The note numbers of the key's major pentatonic scale within 57..75."""
    notes, note, step = [], 45 + key, 0
    while note < 76:
        if note >= 57:
            notes.append(note)
        note += PENTATONIC_STEPS[step]
        step = (step + 1) % len(PENTATONIC_STEPS)
    return notes


def line_starts(source):
    """Entry 0 is the text's start, entry j two bytes after the j-th CR."""
    starts = [0]
    for i, byte in enumerate(source):
        if byte == CR and len(starts) <= MAX_LINES:
            starts.append(i + 2)
    return starts


class Extraction:
    """The walk over the source: position, ring of recent draws, records."""

    def __init__(self, source, rng):
        self.source, self.rng = source, rng
        self.starts = line_starts(source)
        self.count = len(self.starts) - 1       # drawable lines 0..count-1
        self.ring, self.ring_pos = [0] * RING_SIZE, 0
        self.syllables = []
        self.change_draws = 0
        self.changes_can_succeed = self.count >= 2 and any(
            not self.line_over(self.starts[j]) for j in range(self.count))

    def line_over(self, p):
        # Fewer than two bytes left also ends the line: no read past the file.
        return p + 1 >= len(self.source) or self.source[p] == CR

    def draw_line(self):
        return self.rng.draw() % self.count

    def change_line(self):
        """Draws until a line unlike the last five draws; None after too many.

        change_draws counts every draw of the current syllable's line change,
        over all the empty lines drawn on the way."""
        while self.change_draws < DRAW_LIMIT:
            r = self.draw_line()
            self.change_draws += 1
            hit = r in self.ring
            self.ring[self.ring_pos] = r      # rejected draws enter the ring too
            self.ring_pos = (self.ring_pos + 1) % RING_SIZE
            if not hit:
                return r
        return None

    def take_syllable(self, p):
        source, n = self.source, 2
        if p + 4 <= len(source) and source[p + 2:p + 4] in SMALL_KANA:
            n = 4
        self.syllables.append(Syllable(source[p:p + n], False))
        return p + n

    def mark_phrase_end(self):
        if self.syllables:
            self.syllables[-1] = self.syllables[-1]._replace(phrase_end=True)

    def run(self):
        """The 1000 syllables, or None when the source cannot give them."""
        p = self.starts[self.draw_line()]       # the first draw skips the ring
        for _ in range(RECORDS):
            self.change_draws = 0
            while self.line_over(p):
                if not self.changes_can_succeed:
                    return None
                r = self.change_line()
                if r is None:
                    return None
                p = self.starts[r]
                self.mark_phrase_end()
            p = self.take_syllable(p)
        return self.syllables


def extract_syllables(source, rng):
    """The 1000 syllables of a source, or None when it is refused."""
    if source is None or not MIN_SIZE <= len(source) <= MAX_SIZE:
        return None
    source = unicode_source.to_cp932(source)
    if source is None:
        return None
    if CR not in source:
        return None
    return Extraction(source, rng).run()


def lyric_text(syllables):
    """(file bytes, display bytes) of the first 256 syllables."""
    file, display = bytearray(), bytearray()
    for i, syllable in enumerate(syllables[:SONG_NOTES]):
        file += syllable.text
        display += syllable.text.split(b"\0")[0]   # the display is a C string
        tail = b"/" if syllable.phrase_end else b""
        if (i + 1) % ROW_SYLLABLES == 0:
            tail += b"\r\n"
        file += tail
        display += tail
    return bytes(file), bytes(display)


def put_delta(ticks):
    if ticks < 128:
        return bytes([ticks])
    return bytes([(ticks >> 7) | 0x80, ticks & 0x7F])


def note_events(note, syllable, rest):
    text = syllable.text
    return (bytes([0x91, note, 127]) + put_delta(0)
            + bytes([0xFF, 0x05, len(text)]) + text + put_delta(NOTE_TICKS)
            + bytes([0x91, note, 0]) + put_delta(rest))


class Rhythm:
    """Where the current note ends in its bar, and the phrase ends counted."""

    def __init__(self):
        self.bar_pos, self.phrase_count = 0, 0

    def rest_after(self, phrase_end):
        self.bar_pos += NOTE_TICKS
        if self.bar_pos > BAR_TICKS:
            self.bar_pos -= BAR_TICKS
        if not phrase_end:
            return 0
        rest, self.bar_pos = BAR_TICKS - self.bar_pos, 0
        self.phrase_count += 1
        if self.phrase_count >= 3:          # every third phrase: one more bar
            self.phrase_count = 0
            rest += BAR_TICKS
        return rest


def next_degree(degree, highest, rng):
    """One scale step up or down; the value carries over between attempts."""
    prev = degree
    while degree == prev:
        degree = min(max(degree + rng.draw() % 3 - 1, 0), highest)
    return degree


def compose_melody(syllables, scale, rng):
    """The track's event bytes, end of track excluded."""
    events, degree, rhythm = bytearray(), 2, Rhythm()
    for syllable in syllables[:SONG_NOTES]:
        rest = rhythm.rest_after(syllable.phrase_end)
        events += note_events(scale[degree], syllable, rest)
        degree = next_degree(degree, len(scale) - 1, rng)
    return bytes(events)


def song_file(events):
    length = 8 + len(events) + len(END_OF_TRACK)
    return HEADER_HEAD + length.to_bytes(4, "big") + HEADER_TAIL + events + END_OF_TRACK


def generate(source, tick, key):
    """The Song made from source (bytes, or None for a missing file)."""
    rng = Random(tick)
    syllables = extract_syllables(source, rng)
    if syllables is None:
        return None
    lyrics, display = lyric_text(syllables)
    midi = song_file(compose_melody(syllables, build_scale(key), rng))
    return Song(lyrics, midi, display, syllables)
