"""A reader of the UTAU sequence texts songgen writes, strict about their
shape and bounded in what it reads: CP932 lines ended by CR LF, [#VERSION],
[#SETTING], sections [#0000], [#0001], ... in order, and [#TRACKEND] as the
last line."""

MAX_BYTES = 1 << 20
MAX_SECTIONS = 10000  # what four digits can number
NOTE_KEYS = ["Length", "Lyric", "NoteNum", "PreUtterance", "Intensity", "Modulation"]


class UstError(ValueError):
    pass


def _lines(data):
    if len(data) > MAX_BYTES:
        raise UstError(f"{len(data)} bytes, more than a song can hold")
    if data.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")):
        raise UstError("a byte order mark")
    if not data.endswith(b"\r\n"):
        raise UstError("the last line does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            raise UstError(f"line {number}: a CR or LF that is not a CR LF")
        try:
            yield number, line.decode("cp932")
        except UnicodeDecodeError as e:
            raise UstError(f"line {number}: not CP932: {e}") from None


def _entry(number, line):
    key, equals, value = line.partition("=")
    if not equals or not key:
        raise UstError(f"line {number}: not key=value: {line!r}")
    return key, value


def read_ust(data):
    """The settings as a dict and the numbered sections as a list of
    (key, value) lists, in order; UstError when the bytes are out of shape."""
    lines = list(_lines(data))
    expected = ["[#VERSION]", "UST Version1.2", "[#SETTING]"]
    if [line for _, line in lines[:3]] != expected:
        raise UstError(f"does not start with {expected}")
    if lines[-1][1] != "[#TRACKEND]":
        raise UstError("[#TRACKEND] is not the last line")
    settings, sections, current = {}, [], None
    for number, line in lines[3:-1]:
        if line.startswith("[#"):
            if line != f"[#{len(sections):04d}]" or len(sections) >= MAX_SECTIONS:
                raise UstError(f"line {number}: {line!r} where [#{len(sections):04d}] belongs")
            current = []
            sections.append(current)
        elif current is None:
            key, value = _entry(number, line)
            settings[key] = value
        else:
            current.append(_entry(number, line))
    return settings, sections


def ust_notes(sections):
    """(pitch, onset, lyric) of every note and (onset, length) of every rest,
    in UST units (480 a quarter); UstError unless every section has the keys
    of a new note in UTAU's order and a positive Length, a multiple of 15."""
    notes, rests, onset = [], [], 0
    for index, section in enumerate(sections):
        if [key for key, _ in section] != NOTE_KEYS:
            raise UstError(f"section {index}: keys {section}")
        values = dict(section)
        length = int(values["Length"])
        if length <= 0 or length % 15 != 0:
            raise UstError(f"section {index}: Length {length}")
        if values["Lyric"] == "R":
            if values["NoteNum"] != "60":
                raise UstError(f"section {index}: a rest at {values['NoteNum']}")
            rests.append((onset, length))
        else:
            notes.append((int(values["NoteNum"]), onset, values["Lyric"]))
        onset += length
    return notes, rests
